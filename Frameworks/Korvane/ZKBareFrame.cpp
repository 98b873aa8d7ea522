#include "Frameworks/Korvane/ZKBareFrame.h"

#include <iterator>

namespace {

ZKBareFrame adtsFrame(const unsigned char *data, int size)
{
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    // Sync word 0xFFF and layer 0.
    if (size < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return {};
    const int rateIndex = (data[2] >> 2) & 0x0F;
    if (rateIndex >= int(std::size(rates)))
        return {};
    const int bytes = ((data[3] & 0x03) << 11) | (data[4] << 3) | (data[5] >> 5);
    const int blocks = (data[6] & 0x03) + 1; // raw data blocks of 1024 samples each
    return {bytes, blocks * 1024, rates[rateIndex]};
}

ZKBareFrame mpegAudioFrame(const unsigned char *data, int size)
{
    // Kilobits a second by bit-rate index, for MPEG-1 layers I, II, III and MPEG-2/2.5 layers I, II/III.
    static const int kbits[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    static const int mpeg1Rates[] = {44100, 48000, 32000};
    if (size < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return {};
    const int version = (data[1] >> 3) & 0x03; // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const int layer = 4 - ((data[1] >> 1) & 0x03);
    const int bitRateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 0x03;
    if (version == 1 || layer == 4 || bitRateIndex == 15 || rateIndex == 3)
        return {};
    const bool mpeg1 = version == 3;
    const int sampleRate = mpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int samples = layer == 1 ? 384 : layer == 3 && !mpeg1 ? 576 : 1152;
    const int bitRate = 1000 * kbits[mpeg1 ? layer - 1 : layer == 1 ? 3 : 4][bitRateIndex];
    const int padding = (data[2] >> 1) & 0x01;
    if (bitRate == 0)
        return {0, samples, sampleRate}; // free format: the length is where the next frame starts
    // Bytes are samples / 8 × bit rate / sample rate; a layer I frame counts in slots of 4 bytes.
    const int bytes = layer == 1 ? (12 * bitRate / sampleRate + padding) * 4
                                 : samples / 8 * bitRate / sampleRate + padding;
    return {bytes, samples, sampleRate};
}

} // namespace

ZKBareFrame ZKBareFrame::read(AVCodecID codec, const unsigned char *data, int size)
{
    if (!data)
        return {};
    switch (codec) {
    case AV_CODEC_ID_AAC:
        return adtsFrame(data, size);
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        return mpegAudioFrame(data, size);
    default:
        return {};
    }
}
