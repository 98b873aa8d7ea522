#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports errors through these: an error leaves for the setjmp of the frame that
// called the library, and warnings are counted by the library (num_warnings), none printed.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    // Installs these on info, a compressor or a decompressor not created yet.
    void installOn(jpeg_common_struct *info)
    {
        info->err = jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr common) {
            std::longjmp(reinterpret_cast<JpegErrors *>(common->err)->jump, 1);
        };
        manager.output_message = [](j_common_ptr) {};
    }
};
