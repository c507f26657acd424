#include "app/batch/BatchCompletion.h"

#include "app/batch/BatchOptionTable.h"
#include "entry/FormatByExtension.h"
#include "export/ExportOptions.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace quillon::batch {

namespace {

// What bash is to offer for a value: "@file" for a file name, the words of a
// choice, or nothing (an address, a range, a number, a text).
std::string Offer(const OptionSpec& value) {
    if (value.kind == ValueKind::File) {
        return "@file";
    }
    std::string words;
    for (const std::string& c : value.choices) {
        words += (words.empty() ? "" : " ") + c;
    }
    return words;
}

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        text += (text.empty() ? "" : " ") + w;
    }
    return text;
}

// A bash word in single quotes.
std::string Quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

constexpr std::string_view kHead =
    R"(# bash completion for quillon-batch                        -*- shell-script -*-
#
# Made by the build from the program's option table: do not edit.
# Completes the steps, the options of the step being typed (those not given
# yet), the choices of its options (in the letter case typed: the program
# takes them in any case), and file names where a step takes a file.

# The words of $1 that start with $2, compared without regard to case.
_quillon_batch_words() {
    local word typed=${2,,}
    COMPREPLY=()
    for word in $1; do
        [[ ${word,,} == "$typed"* ]] && COMPREPLY+=("$word")
    done
}

_quillon_batch() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

)";

constexpr std::string_view kBody = R"(
    # The step being typed and the options it already has; the format it
    # writes, by its --format or its file's extension.
    local step="" given="" format="" i ext
    for ((i = 1; i < cword; i++)); do
        if [[ " $steps " == *" ${words[i]} "* ]]; then
            step=${words[i]}
            given=""
            ext=${words[i + 1]##*.}
            format=${format_of[${ext,,}]-}
            [[ ${words[i + 1]} == *.* ]] || format=""
        elif [[ ${words[i]} == --* ]]; then
            given+=" ${words[i]} "
            [[ ${words[i]} == --format ]] && format=${words[i + 1]^^}
        fi
    done

    # A value: of the step's option (or its global one) before the word, or
    # one of the step's own values right after its name.
    local key="" n
    if [[ -n ${values["$step $prev"]+set} ]]; then
        key="$step $prev"
    elif [[ -n ${values[" $prev"]+set} ]]; then
        key=" $prev"
    else
        for ((n = 1; n <= cword - 1; n++)); do
            if [[ -n ${values["${words[cword - n]} #$n"]+set} ]]; then
                key="${words[cword - n]} #$n"
                break
            fi
        done
    fi
    if [[ -n $key ]]; then
        if [[ ${values[$key]} == @file ]]; then
            if declare -F _filedir >/dev/null; then
                _filedir
            else
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            fi
        else
            _quillon_batch_words "${values[$key]}" "$cur"
        fi
        return
    fi

    local offer="$steps" o
    if [[ -z $step ]]; then
        for o in $globals; do
            [[ " ${words[*]:1:cword-1} " == *" $o "* ]] || offer+=" $o"
        done
        [[ $cword -eq 1 ]] && offer+=" $first"
    else
        for o in ${step_options[$step]-}; do
            [[ $given == *" $o "* && " $repeated " != *" $step $o "* ]] && continue
            # Options of some formats only: not for another chosen one.
            [[ -n $format && -n ${formats["$step $o"]+set} &&
                " ${formats["$step $o"]} " != *" $format "* ]] && continue
            offer+=" $o"
        done
    fi
    mapfile -t COMPREPLY < <(compgen -W "$offer" -- "$cur")
} &&
    complete -F _quillon_batch quillon-batch

# ex: filetype=sh
)";

} // namespace

std::string CompletionScript() {
    std::vector<std::string> steps;
    std::vector<std::string> globals;
    std::vector<std::string> first;    // offered as the first word only
    std::vector<std::string> anywhere; // may stand where a step may
    // Keyed "STEP OPTION" for a step's options, " OPTION" for a global one and
    // "STEP #N" for the N-th value after the step's name.
    std::string values;
    std::string stepOptions;
    std::string formats; // "STEP OPTION" of an option of some formats only
    std::vector<std::string> repeated;
    for (const GlobalOption& g : GlobalOptions()) {
        if (g.action != Command::Action::Run) {
            first.emplace_back(g.name);
        } else if (g.anywhere) {
            anywhere.emplace_back(g.name);
        } else {
            globals.emplace_back(g.name);
        }
        if (g.kind != ValueKind::None) {
            values += "        [" + Quote(" " + std::string(g.name)) +
                      "]=" + Quote(Offer(OptionSpec{.kind = g.kind})) + "\n";
        }
    }
    for (const StepSpec& s : BatchSteps()) {
        steps.emplace_back(s.name);
        const std::string name(s.name);
        for (std::size_t i = 0; i < s.operands.size(); ++i) {
            values += "        [" + Quote(name + " #" + std::to_string(i + 1)) +
                      "]=" + Quote(Offer(s.operands[i])) + "\n";
        }
        std::vector<std::string> options;
        for (const OptionSpec& o : s.options) {
            options.emplace_back(o.name);
            if (o.kind != ValueKind::None) {
                values += "        [" + Quote(name + " " + std::string(o.name)) +
                          "]=" + Quote(Offer(o)) + "\n";
            }
            if (o.shown == Shown::Repeated) {
                repeated.push_back(name + " " + std::string(o.name));
            }
            if (!o.formats.empty()) {
                formats += "        [" + Quote(name + " " + std::string(o.name)) +
                           "]=" + Quote(Join(o.formats)) + "\n";
            }
        }
        if (!options.empty()) {
            stepOptions += "        [" + name + "]=" + Quote(Join(options)) + "\n";
        }
    }
    steps.insert(steps.end(), anywhere.begin(), anywhere.end());
    std::string text(kHead);
    text += "    local steps=" + Quote(Join(steps)) + "\n";
    text += "    local globals=" + Quote(Join(globals)) + "\n";
    text += "    local first=" + Quote(Join(first)) + "\n";
    text += "    local repeated=" + Quote(Join(repeated)) + "\n";
    text += "    local -A step_options=(\n" + stepOptions + "    )\n";
    text += "    local -A values=(\n" + values + "    )\n";
    text += "    local -A formats=(\n" + formats + "    )\n";
    // The format each extension gives, as the steps choose it.
    std::string formatOf;
    // The containers go by their names' (".uf2", ".dfu", ".c").
    const std::vector<std::string_view> objects = FormatExtensions();
    std::vector<std::string> extensions(objects.begin(), objects.end());
    for (const ExportFormat f : kExportFormats) {
        std::string name = ExportFormatName(f);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        extensions.push_back(name);
    }
    for (const std::string& ext : extensions) {
        const std::string file = "x." + ext;
        const std::optional<ExportFormat> container = ExportFormatByExtension(file);
        const std::optional<ObjectFormat> object = FormatByExtension(file);
        const std::string format = container ? ExportFormatName(*container)
                                   : object  ? std::string(ObjectFormatName(*object))
                                             : std::string();
        if (!format.empty()) {
            formatOf += "        [" + ext + "]=" + Quote(format) + "\n";
        }
    }
    text += "    local -A format_of=(\n" + formatOf + "    )\n";
    return text + std::string(kBody);
}

} // namespace quillon::batch
