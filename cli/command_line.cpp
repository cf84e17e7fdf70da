/*
 * Turns the program's arguments into one command's exit status, and gives the commands a parser
 * for the arguments they receive. Dispatch looks at the first argument alone: it answers general
 * help or version itself, or hands the rest unparsed to the command of that name. ParseArguments
 * walks such a list once, resolves option names through findOption, and returns a filled
 * ParsedArguments or an error text, printing nothing. RepeatedValues goes back to the raw
 * arguments, because the parsed map keeps one value per option.
 */
#include "cli/command_line.h"

#include "cli/cli_support.h"

#include <algorithm>

namespace trimelan::cli {

namespace {

constexpr std::string_view kGeneralHelp =
    "Использование: trimelan-cli КОМАНДА [ПАРАМЕТРЫ]\n"
    "Календарные расчёты Тримелана без окна.\n"
    "\n"
    "Команды:\n";
constexpr std::string_view kGeneralHelpTail =
    "\n"
    "Подробнее о команде: trimelan-cli КОМАНДА --help\n"
    "  -h, --help     показать эту справку\n"
    "      --version  показать версию\n"
    "Имя любого параметра можно сократить до однозначного начала (--he, --vers).\n";

// What every level takes besides its own options.
constexpr OptionSpec kHelpOption{"help"};
constexpr OptionSpec kVersionOption{"version"};
// The order matters: Dispatch recognises help as element 0 and version as element 1, by address.
constexpr OptionSpec kTopLevelOptions[] = {kHelpOption, kVersionOption};

// The option that `name` stands for: an exact name or an unambiguous prefix.
struct Lookup {
    const OptionSpec* definition = nullptr;
    bool ambiguous = false;
};
// An exact name returns at once, even after prefixes have matched, so with options "rule" and
// "rule-file" the name "rule" is not ambiguous. The command's own table is searched first and wins
// on equal names. The name must not be empty, since every option starts with the empty string;
// both callers see to that. The pointer returned leads into the tables, so the array behind specs
// must outlive it.
Lookup findOption(std::string_view name, std::span<const OptionSpec> specs) {
    Lookup found;
    for (const std::span<const OptionSpec> table :
         {specs, std::span<const OptionSpec>(kTopLevelOptions)}) {
        for (const OptionSpec& definition : table) {
            if (definition.name == name)
                return {&definition, false};
            if (definition.name.starts_with(name)) {
                // A second match sets the flag and a third keeps it. With "data-dir" and "date" in
                // the table, "--dat" is ambiguous while "--data" is not.
                found.ambiguous = found.definition != nullptr;
                found.definition = &definition;
            }
        }
    }
    // A caller that tests the definition alone, as Dispatch does, then takes an ambiguous name for
    // one not found.
    if (found.ambiguous)
        found.definition = nullptr;
    return found;
}

std::string quoted(std::string_view text) {
    return "«" + std::string(text) + "»";
}

}  // namespace

// Takes the full option name, not a prefix. An option given as "--name=" yields an empty string,
// which differs from the nullopt of an absent one.
std::optional<std::string> ParsedArguments::value(std::string_view name) const {
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// Parses a slice of one or two arguments at a time, so no later option can overwrite an earlier
// value. Slices that do not parse add nothing and raise no message, so errors have to come from
// ParseArguments on the whole line.
std::vector<std::string> RepeatedValues(std::span<const std::string> args,
                                        std::span<const OptionSpec> specs, std::string_view name) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            break;
        if (!arg.starts_with("--"))
            continue;
        // With "=" the option is one argument, otherwise its value is the next one.
        const bool joined = arg.find('=') != std::string::npos;
        // The minimum keeps the slice inside args when the option comes last.
        const std::size_t count = std::min<std::size_t>(joined ? 1 : 2, args.size() - i);
        const ParseOutcome one = ParseArguments(args.subspan(i, count), specs);
        if (!one.arguments || one.arguments->values.empty())
            continue;  // a switch such as --help
        if (const std::optional<std::string> value = one.arguments->value(name))
            values.push_back(*value);
        // The second argument of the slice is used up: it was this option's value or, after a
        // switch, a "--name=value" whose value was collected just above. Reading it again would
        // count it twice.
        if (!joined)
            ++i;
    }
    return values;
}

bool ParsedArguments::has(std::string_view name) const {
    return std::find(switches.begin(), switches.end(), name) != switches.end();
}

std::optional<std::string> ParsedArguments::lastOf(
    std::initializer_list<std::string_view> names) const {
    for (auto it = switches.rbegin(); it != switches.rend(); ++it) {
        if (std::find(names.begin(), names.end(), *it) != names.end())
            return *it;
    }
    return std::nullopt;
}

// The first error ends the parse and drops what was read, so a wrong option is reported even when
// --help came before it.
ParseOutcome ParseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand, as it names stdin or stdout. An operand such as "-5" passes
        // only after "--".
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            parsed.help = true;
            continue;
        }
        if (!arg.starts_with("--"))
            return {std::nullopt, "неизвестный параметр " + quoted(arg)};

        const std::string_view body = std::string_view(arg).substr(2);
        // Only the first "=" splits: "--rule=a=b" gives the name "rule" and the value "a=b".
        // Without one, eq is npos and the name is the whole body.
        const std::size_t eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        if (name.empty())
            return {std::nullopt, "неизвестный параметр " + quoted(arg)};
        const Lookup lookup = findOption(name, specs);
        if (lookup.ambiguous)
            return {std::nullopt, "параметр " + quoted("--" + std::string(name)) + " неоднозначен"};
        if (!lookup.definition)
            return {std::nullopt, "неизвестный параметр " + quoted("--" + std::string(name))};
        // Results are stored under the full name, so "--enc" is found later as "encoding".
        const std::string fullName(lookup.definition->name);
        if (!lookup.definition->takesValue) {
            if (eq != std::string_view::npos)
                return {std::nullopt,
                        "параметр " + quoted("--" + fullName) + " не принимает значения"};
            if (fullName == kHelpOption.name)
                parsed.help = true;
            else if (fullName == kVersionOption.name)
                parsed.version = true;
            else
                parsed.switches.push_back(fullName);
            continue;
        }
        if (eq != std::string_view::npos) {
            parsed.values[fullName] = std::string(body.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like: "--rule --help" sets rule to
            // "--help" and asks for no help. The increment keeps the loop from reading it again.
            parsed.values[fullName] = args[++i];
        } else {
            return {std::nullopt, "параметру " + quoted("--" + fullName) + " нужно значение"};
        }
    }
    return {std::move(parsed), {}};
}

int Dispatch(std::span<const std::string> args, std::span<const Command> commands,
             const CommandContext& context) {
    const auto generalHelp = [&] {
        std::string text(kGeneralHelp);
        for (const Command& command : commands) {
            std::string name(command.name);
            // Pads short names so that the summaries line up; the maximum keeps resize from
            // cutting a longer name.
            name.resize(std::max<std::size_t>(name.size(), 10), ' ');
            text += "  " + name + std::string(command.summary) + "\n";
        }
        text += kGeneralHelpTail;
        return text;
    };
    if (args.empty()) {
        PrintError("не указана команда\nПодробнее: trimelan-cli --help");
        return ExitUsage;
    }
    const std::string& first = args.front();
    if (first == "-h")
        return WriteHelp(generalHelp());
    if (first.starts_with("--") && first.size() > 2) {
        // No command is known yet, so only help and version can match. A bare "--" never gets here
        // and ends as an unknown option below.
        const Lookup lookup = findOption(std::string_view(first).substr(2), {});
        if (lookup.definition == &kTopLevelOptions[0])
            return WriteHelp(generalHelp());
        if (lookup.definition == &kTopLevelOptions[1])
            return WriteVersion();
    }
    // Command names must match exactly; unlike options, they cannot be shortened.
    for (const Command& command : commands) {
        if (command.name == first)
            return command.run(context, args.subspan(1));
    }
    const bool option = first.starts_with("-") && first != "-";
    PrintError((option ? "неизвестный параметр " : "неизвестная команда ") + quoted(first) +
               "\nПодробнее: trimelan-cli --help");
    return ExitUsage;
}

}  // namespace trimelan::cli
