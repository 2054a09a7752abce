// NotAnInput, PartFile.
#include "tools/kfm/output_files.h"

#include <filesystem>

namespace kfm {

std::string PartFile(const std::string& output) { return output + ".part"; }

Status NotAnInput(const std::string& written, const std::vector<std::string>& inputs, const std::string& output)
{
    for (const std::string& input : inputs) {
        // equivalent() compares the files themselves (device and inode), and
        // fails when either does not exist, which is no clash.
        std::error_code ec;
        if (!std::filesystem::equivalent(written, input, ec) || ec) continue;
        if (output.empty() || output == written)
            return Problem{"output-is-input", written,
                           "writing it would write over the input " + input + "; give another output file"};
        return Problem{"output-is-input", output,
                       "its temporary file " + written + " is the input " + input + "; give another output file"};
    }
    return Ok();
}

}  // namespace kfm
