// Errors as values in the film tool: a short code for tests and scripts, a
// message for people, and the file it is about.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kfm {

struct Problem {
    std::string code;     // "no-header", "cannot-open", ...
    std::string file;     // the file or folder concerned
    std::string message;  // for people
};

template <typename T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Problem problem) : m_problem(std::move(problem)) {}

    bool ok() const { return m_value.has_value(); }
    T& value() { return *m_value; }
    const Problem& problem() const { return m_problem; }

private:
    std::optional<T> m_value;
    Problem m_problem;
};

using Status = Result<std::monostate>;
inline Status Ok() { return std::monostate{}; }

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a film refused, a file not read or written
constexpr int kExitUsage = 2;

// Prints "kfm: FILE: message" on standard error and gives kExitFailed.
int Report(const Problem& problem);

}  // namespace kfm
