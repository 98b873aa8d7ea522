#include "Frameworks/Korvane/ZKBareFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HeaderCase
{
    const char *name;
    AVCodecID codec;
    std::vector<unsigned char> header;
    int bytes;
    int samples;
    int sampleRate;
};

class ZKBareFrameHeaders : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(ZKBareFrameHeaders, TellLengthAndSamples)
{
    const HeaderCase &c = GetParam();
    const ZKBareFrame frame = ZKBareFrame::read(c.codec, c.header.data(), int(c.header.size()));
    EXPECT_EQ(frame.bytes, c.bytes);
    EXPECT_EQ(frame.samples, c.samples);
    EXPECT_EQ(frame.sampleRate, c.sampleRate);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ZKBareFrameHeaders,
    ::testing::Values(
        // MPEG-1 layer III, 128 kbit/s at 44.1 kHz: 144 × 128000 / 44100 bytes, one more when padded.
        HeaderCase{"Mp3", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0x90, 0x00}, 417, 1152, 44100},
        HeaderCase{"Mp3Padded", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0x92, 0x00}, 418, 1152, 44100},
        // MPEG-2 layer III, 64 kbit/s at 22.05 kHz: half the samples, 72 × 64000 / 22050 bytes.
        HeaderCase{"Mpeg2Layer3", AV_CODEC_ID_MP3, {0xFF, 0xF3, 0x80, 0x00}, 208, 576, 22050},
        // MPEG-2.5 layer III, 8 kbit/s at 8 kHz.
        HeaderCase{"Mpeg25Layer3", AV_CODEC_ID_MP3, {0xFF, 0xE3, 0x18, 0x00}, 72, 576, 8000},
        // MPEG-1 layer II, 192 kbit/s at 48 kHz.
        HeaderCase{"Layer2", AV_CODEC_ID_MP2, {0xFF, 0xFD, 0xA4, 0x00}, 576, 1152, 48000},
        // MPEG-1 layer I, 384 kbit/s at 32 kHz: 144 slots of 4 bytes.
        HeaderCase{"Layer1", AV_CODEC_ID_MP1, {0xFF, 0xFF, 0xC8, 0x00}, 576, 384, 32000},
        // Free format: the header gives no length.
        HeaderCase{"FreeFormat", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0x00, 0x00}, 0, 1152, 44100},
        // ADTS, AAC LC at 44.1 kHz, 371 bytes, one block of 1024 samples; two blocks; HE-AAC's
        // 22.05 kHz core.
        HeaderCase{"Adts", AV_CODEC_ID_AAC, {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC}, 371, 1024, 44100},
        HeaderCase{"AdtsTwoBlocks", AV_CODEC_ID_AAC, {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFD}, 371, 2048, 44100},
        HeaderCase{"AdtsHalfRate", AV_CODEC_ID_AAC, {0xFF, 0xF1, 0x5C, 0x80, 0x2E, 0x7F, 0xFC}, 371, 1024, 22050},
        // No header: a tag, a reserved version, a bad bit-rate or rate index, an MPEG header
        // read as ADTS, a header cut off, another codec.
        HeaderCase{"Id3Tag", AV_CODEC_ID_MP3, {'I', 'D', '3', 0x03}, 0, 0, 0},
        HeaderCase{"ReservedVersion", AV_CODEC_ID_MP3, {0xFF, 0xEB, 0x90, 0x00}, 0, 0, 0},
        HeaderCase{"BadBitRate", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0xF0, 0x00}, 0, 0, 0},
        HeaderCase{"BadRate", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0x9C, 0x00}, 0, 0, 0},
        HeaderCase{"AdtsBadRate", AV_CODEC_ID_AAC, {0xFF, 0xF1, 0x7C, 0x80, 0x2E, 0x7F, 0xFC}, 0, 0, 0},
        HeaderCase{"Mp3ReadAsAdts", AV_CODEC_ID_AAC, {0xFF, 0xFB, 0x90, 0x00, 0x00, 0x00, 0x00}, 0, 0, 0},
        HeaderCase{"AdtsCutOff", AV_CODEC_ID_AAC, {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F}, 0, 0, 0},
        HeaderCase{"Mp3CutOff", AV_CODEC_ID_MP3, {0xFF, 0xFB, 0x90}, 0, 0, 0},
        HeaderCase{"OtherCodec", AV_CODEC_ID_AC3, {0x0B, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

} // namespace
