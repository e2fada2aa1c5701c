#pragma once

#include <string>

namespace vx::io {

// The file a replacement is written into before it takes its target's place. Where the file
// system offers it, the file has no name until the commit links it in, so that a save killed
// half-way leaves nothing behind; elsewhere it is a hidden file beside the target, named after
// the target and the writing process.

// An unnamed file for writing in the folder of target (a path from directory), or -1.
int OpenUnnamedTemporary(int directory, const std::string &target);

// Gives the unnamed file its target's name, replacing what was there in one step; false with
// errno saying why.
bool LinkUnnamedTemporary(int file, int directory, const std::string &target);

// The hidden name for a replacement beside the target: unique in the folder, and naming the
// process that writes it.
std::string TemporaryName(const std::string &target, unsigned attempt);

// Removes the hidden temporary files of target left by processes that no longer run; those of
// live processes may still be written.
void RemoveStaleTemporaries(int directory, const std::string &target);

} // namespace vx::io
