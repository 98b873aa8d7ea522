#pragma once

#include "Platform/Foundation/HLArchiveError.h"

// An archive of a later format version than this program reads: written by a newer program,
// not damaged, and refused whole.
class HLArchiveNewerFormat : public HLArchiveError
{
public:
    using HLArchiveError::HLArchiveError;
};
