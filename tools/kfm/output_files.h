// Files the tool writes: never one of the files it reads.
#pragma once

#include "tools/kfm/result.h"

#include <string>
#include <vector>

namespace kfm {

// A problem when writing the file would write over one of the inputs: the
// same file, however it is named (another spelling, "..", a symbolic or
// hard link). The problem is told about output, the file asked for, which
// may differ from the file written (a temporary file beside it).
Status NotAnInput(const std::string& written, const std::vector<std::string>& inputs,
                  const std::string& output = "");

// The temporary name under which a film is written before it is put in
// place.
std::string PartFile(const std::string& output);

}  // namespace kfm
