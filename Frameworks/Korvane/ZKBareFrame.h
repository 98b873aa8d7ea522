#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

// What the header of one frame of a bare audio stream says: its length in bytes and the
// samples it holds at its sample rate. Read for ADTS (AAC) and MPEG audio (MP1, MP2, MP3).
struct ZKBareFrame
{
    int bytes = 0;      // 0 when the header gives no length (a free-format MPEG frame)
    int samples = 0;    // 0 when there is no header this reads
    int sampleRate = 0; // the header's own: for HE-AAC half the decoder's, as is its count

    static ZKBareFrame read(AVCodecID codec, const unsigned char *data, int size);
};
