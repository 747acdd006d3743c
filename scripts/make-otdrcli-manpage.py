#!/usr/bin/env python3
"""Writes the manual page of otdrcli from its own help texts (otdrcli --help and
otdrcli COMMAND --help), so that the page always describes the program as built.

usage: make-otdrcli-manpage.py OTDRCLI VERSION OUT
"""
import re
import subprocess
import sys


def run_help(otdrcli, *args):
    done = subprocess.run([otdrcli, *args, "--help"], capture_output=True, text=True, check=False)
    return done.stdout if done.stdout.strip() else done.stderr


def roff(text):
    """Escapes text for roff: backslashes, dashes, and control characters at a line start."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join(("\\&" + line) if line[:1] in (".", "'") else line for line in text.split("\n"))


def blocks(text):
    """Splits a help text into blocks separated by blank lines."""
    result, current = [], []
    for line in text.rstrip("\n").split("\n"):
        if line.strip():
            current.append(line)
        elif current:
            result.append(current)
            current = []
    if current:
        result.append(current)
    return result


def entries(lines):
    """Indented 'TERM  TEXT' lines (continuation lines indented further join the text)."""
    out = []
    for line in lines:
        m = re.match(r"^  (\S.*?)(?:\s{2,}(\S.*))?$", line)
        if m and not line.startswith("    "):
            out.append([m.group(1), m.group(2) or ""])
        elif out:
            out[-1][1] += " " + line.strip()
    return out


def command_section(name, help_text):
    parts = blocks(help_text)
    page = [".SS " + roff(name)]
    for block in parts:
        first = block[0]
        if first.startswith("usage: "):
            page += [".PP", ".B " + roff(first[len("usage: "):])]
        elif re.match(r"^[a-z ]+:$", first) and len(block) > 1:
            page += [".PP", roff(first[:-1].capitalize()) + ":"]
            for term, text in entries(block[1:]):
                page += [".TP", ".B " + roff(term), roff(text)]
        else:
            page += [".PP", roff(" ".join(line.strip() for line in block))]
    return page


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    otdrcli, version, out_path = sys.argv[1:]
    overview = run_help(otdrcli)
    commands = []
    in_commands = False
    for line in overview.split("\n"):
        if line.strip() == "commands:":
            in_commands = True
            continue
        if in_commands:
            m = re.match(r"^  (\S+)\s{2,}(.*)$", line)
            if not m:
                break
            commands.append((m.group(1), m.group(2)))
    if not commands:
        sys.exit("make-otdrcli-manpage: no commands in the output of " + otdrcli + " --help")

    page = [
        '.\\" Written from the help texts of otdrcli ' + version + " by scripts/make-otdrcli-manpage.py.",
        '.TH OTDRCLI 1 "" "otdrcli ' + roff(version) + '" "User Commands"',
        ".SH NAME",
        "otdrcli \\- the command\\-line companion of the OTDR trace viewer",
        ".SH SYNOPSIS",
        ".B otdrcli",
        ".I COMMAND",
        ".RI [ ARGUMENTS ]",
        ".br",
        ".B otdrcli",
        ".RI [ COMMAND ]",
        ".B \\-\\-help",
        ".SH DESCRIPTION",
        ".B otdrcli",
        "reads, analyses, checks, edits and prints OTDR trace files (SOR) without a window, for",
        "headless and batch work, and reads or writes an instrument's settings over its TCP link.",
        "It uses the analysis settings shipped with the program",
        "(share/otdr/Config/Config.ini of the installation).",
        "The first argument names the command:",
    ]
    for name, summary in commands:
        page += [".TP", ".B " + roff(name), roff(summary)]
    page += [".SH COMMANDS"]
    for name, _ in commands:
        page += command_section(name, run_help(otdrcli, name))
    page += [
        ".SH FILES",
        ".TP",
        ".I /usr/share/otdr/Config/Criteria.ini",
        "An example of acceptance limits for",
        ".BR check .",
        ".TP",
        ".I /usr/share/otdr/default/curve/",
        "Sample traces.",
        ".TP",
        ".I ~/.config/OTDR/Config/Config.ini",
        "The user's configuration, whose print, display and language settings",
        ".B print",
        "uses.",
        ".SH SEE ALSO",
        ".BR OTDR (1)",
    ]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
