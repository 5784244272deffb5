/*
 * Reads environment variables and expands the references to them in a text. The expansion works
 * through the text from the left, and each step appends one piece and reports how many characters
 * it used up. Values are appended as they are and not scanned again, so a reference inside a value
 * stays.
 */
#include "runtime/Environment.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include <kovra/Utilities.h>

#include "platform/Environment.h"

namespace Kovra {
namespace {

// Builds the expansion of a text, piece by piece.
struct Expansion {
    VariableLookup lookUp;
    std::string text = {};
    int references = 0;

    // Appends what the start of \p rest stands for, and returns how much of it that used.
    size_t AppendNext(std::string_view rest) {
        if (rest.starts_with("$$")) {
            return Append("$", 2);
        }
        if (rest.starts_with("%%")) {
            return Append("%%", 2);
        }
        if (rest.starts_with('%')) {
            const size_t end = rest.find('%', 1);
            // Without a closing "%" only one character is used up and two are written: "50% of"
            // becomes "50%% of".
            return end != std::string_view::npos ? AppendVariable(rest.substr(1, end - 1), end + 1) : Append("%%", 1);
        }
        // For "$(A)" the bracket is at 3, which leaves the name "A" and uses 4 characters. "$()"
        // has it at 2 and is copied as plain text.
        const size_t end = rest.starts_with("$(") ? rest.find(')') : std::string_view::npos;
        return end != std::string_view::npos && end > 2 ? AppendVariable(rest.substr(2, end - 2), end + 1)
                                                        : Append(rest.substr(0, 1), 1);
    }

    size_t Append(std::string_view piece, size_t used) {
        text += piece;
        return used;
    }

    size_t AppendVariable(std::string_view name, size_t used) {
        // Variables that are not set count too; their value stays empty.
        ++references;
        std::string value;
        lookUp(std::string(name).c_str(), value);
        return Append(value, used);
    }
};

// Too short for a reference: "$$" stays, and doubling a "%" counts as one.
int ExpandShortText(std::string& text) {
    if (std::count(text.begin(), text.end(), '%') != 1) {
        return 0;
    }
    text.insert(text.find('%'), 1, '%');
    return 1;
}

}  // namespace

bool QueryEnvironmentVariable(const char* name, std::string& value) {
    std::optional<std::string> found = Platform::ReadEnvironmentVariable(name);
    if (found) {
        value = std::move(*found);
    }
    return found.has_value();
}

bool GetEnvironmentVariableValue(const char* name, std::string& value) {
    return name != nullptr && *name != '\0' && QueryEnvironmentVariable(name, value);
}

bool GetValueOfEnvironmentVariable(const char* name, gcstring& value) {
    std::string text;
    const bool found = GetEnvironmentVariableValue(name, text);
    if (found) {
        value = text;
    }
    return found;
}

int ExpandEnvironmentVariables(std::string& text, VariableLookup lookUp) try {
    if (text.size() <= 2) {
        return ExpandShortText(text);
    }
    Expansion expansion{lookUp};
    for (std::string_view rest = text; !rest.empty();) {
        // Each step uses at least one character, so the loop ends.
        rest.remove_prefix(expansion.AppendNext(rest));
    }
    // Assigned only now, because the loop reads from the old text, and because an exception must
    // leave that unchanged.
    text = std::move(expansion.text);
    return expansion.references;
} catch (const std::exception&) {
    return -1;
}

int ReplaceEnvironmentVariables(gcstring& text) try {
    std::string expanded(text);
    const int references = ExpandEnvironmentVariables(expanded);
    text = expanded;
    return references;
} catch (const std::exception&) {
    return -1;
}

}  // namespace Kovra
