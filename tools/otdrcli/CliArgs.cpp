/*
 * Implements CliArgs and its number reader. The flag, option and number methods each append an
 * Option to m_options, and parse then walks the arguments once. Each "--name" is matched against
 * those entries and either calls the flag's callback or passes its value to apply. The first error
 * text, whether from parse or from apply, stops the walk, so later arguments are neither read nor
 * collected. parseCliNumber reads numbers with std::from_chars, which ignores the locale.
 */
#include "CliArgs.h"

#include <charconv>
#include <cmath>

CliArgs& CliArgs::flag(std::string name, bool& target)
{
    // The bool is captured by reference, so it must outlive every parse call on this CliArgs.
    return flag(std::move(name), [&target] { target = true; });
}

CliArgs& CliArgs::flag(std::string name, std::function<void()> given)
{
    m_options.push_back({std::move(name), std::move(given), {}});
    return *this;
}

CliArgs& CliArgs::option(std::string name, std::function<std::string(const std::string&)> apply)
{
    m_options.push_back({std::move(name), {}, std::move(apply)});
    return *this;
}

CliArgs& CliArgs::number(std::string name, std::optional<double>& target)
{
    // `name` is copied into the lambda for the error text. Because `target` is assigned on every
    // call, a bad later value resets an earlier good one to nullopt.
    return option(name, [&target, name](const std::string& value) -> std::string {
        target = parseCliNumber(value);
        return target ? std::string() : "option " + name + " needs a number, not '" + value + "'";
    });
}

std::string CliArgs::parse(const std::vector<std::string>& args, std::vector<std::string>& positional) const
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments shorter than three characters ("-", "-x") and those not starting with "--" are
        // positional. Every "--" is consumed and never becomes positional; the first one makes all
        // later arguments positional.
        if (optionsEnded || arg.size() < 3 || arg.rfind("--", 0) != 0) {
            if (arg == "--")
                optionsEnded = true;
            else
                positional.push_back(arg);
            continue;
        }
        // For "--offset=3" the name is "--offset" and the value "3". Without '=', eq is npos and
        // substr keeps the whole argument as the name.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const Option* option = nullptr;
        // There is no break, so when two options share a name the last one registered wins.
        for (const Option& o : m_options)
            if (o.name == name)
                option = &o;
        if (!option)
            return "unknown option " + name;
        if (option->flag) {
            if (eq != std::string::npos)
                return "option " + name + " takes no value";
            option->flag();
            continue;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size())
                return "option " + name + " needs a value";
            // The next argument is taken as it is, even when it starts with "--".
            value = args[++i];
        }
        if (std::string problem = option->apply(value); !problem.empty())
            return problem;
    }
    return {};
}

std::optional<double> parseCliNumber(std::string_view text)
{
    // from_chars rejects a leading '+', so one is dropped here. A second one, as in "++2", is
    // refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5m" stops short of the end and fails, and "inf" or "nan" parse but fail isfinite.
    // Out-of-range text such as "1e999" sets an error code.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
