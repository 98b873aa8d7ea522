#pragma once

#include "Platform/Foundation/HLArchiveError.h"

// An archive refused for its size: what it holds would grow past what a reader may hold once
// read. Nothing in it is wrong but how much there is, which the user can change.
class HLArchiveTooLarge : public HLArchiveError
{
public:
    using HLArchiveError::HLArchiveError;
};
