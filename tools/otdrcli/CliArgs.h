// Command-line arguments of otdrcli's commands: options ("--name VALUE", "--name=VALUE" or a
// flag "--name"), the rest positional in order; "--" ends the options. Numbers are read the same
// whatever the locale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CliArgs {
public:
    // A flag: sets `target` when given.
    CliArgs& flag(std::string name, bool& target);
    // A flag: calls `given` when given.
    CliArgs& flag(std::string name, std::function<void()> given);
    // An option with a value: `apply` takes the value and returns an error text (empty when the
    // value is good).
    CliArgs& option(std::string name, std::function<std::string(const std::string& value)> apply);
    // An option with a number (a finite decimal number, "." as decimal point).
    CliArgs& number(std::string name, std::optional<double>& target);

    // Reads the arguments; the positional ones go to `positional`. Returns an error text, empty
    // when every argument was understood.
    std::string parse(const std::vector<std::string>& args, std::vector<std::string>& positional) const;

private:
    struct Option {
        std::string name;
        std::function<void()> flag;  // set for a flag
        std::function<std::string(const std::string&)> apply;
    };
    std::vector<Option> m_options;
};

// A finite decimal number ("1.5", "-35", "+2", "1e3"), independent of the locale; nullopt when
// the whole text is not one.
std::optional<double> parseCliNumber(std::string_view text);
