// SPDX-License-Identifier: GPL-3.0-or-later
// Files opened by their UTF-8 names as C runtime file descriptors, for
// libraries that take one (libsndfile's sf_open_fd: its sf_open reads a
// Windows path in the ANSI code page).
#pragma once

#include <string>

enum class TFileAccess { Read, Write };

// Binary; Write creates the file or empties it. -1 on failure, errno telling why.
int OpenFileDescriptor(const std::string& Path, TFileAccess Access) noexcept;

// Standard input (Read) or output (Write), binary: on Windows its text mode
// would turn every byte 0A of audio into 0D 0A.
int StandardStreamDescriptor(TFileAccess Access) noexcept;

// Whether the descriptor can seek: a file can, a pipe or a terminal cannot.
bool IsSeekable(int Descriptor) noexcept;
