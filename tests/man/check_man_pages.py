#!/usr/bin/env python3
"""Holds the man pages against the programs they describe.

For each program given, its --help (for qt40 also `qt40 COMMAND --help` of
every command its --help lists) is the truth:

- the tags of the page's OPTIONS section name exactly the program's long
  options;
- every option the page names anywhere is an option of one of the programs;
- the SYNOPSIS names every command, and every option the program asks for
  when run without arguments (mu50sim: how it serves its device);
- the COMMANDS section has an entry for every command and no other;
- an entry QT40_SIM_OPTIONS that names options of mu50sim accounts for them
  as mu50sim(1) groups them: the options after "not" are exactly those of its
  subsection Line, the others exactly those of its subsection Device (or none,
  when the entry refers to that list instead of repeating it).

Usage: check_man_pages.py MAN_DIR PROGRAM=PATH...
Exits 0 when the pages agree with the programs, 1 with every difference
listed (both directions), 2 when a program cannot be run.
"""

import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"(?<![\w-])--([a-z0-9][a-z0-9-]*[a-z0-9])")
# An option line of a usage text: "  --name", "  -h,--help", "  -h, --help".
HELP_OPTION = re.compile(r"^ {1,8}(?:-\w,\s*)?--([a-z0-9][a-z0-9-]*)", re.M)
HELP_COMMAND = re.compile(r"^  ([a-z][a-z0-9-]*)\s{2,}", re.M)
FONT = re.compile(r"\\f(?:[BIRP]|\(..|\[[^]]*\])")
NOT = re.compile(r"\bnot\b")
SIM_VARIABLE = "QT40_SIM_OPTIONS"


def run(path, args, home):
    """(status, standard output and error) of the program."""
    env = dict(os.environ, XDG_CONFIG_HOME=home, HOME=home)
    env.pop("DISPLAY", None)
    env.pop(SIM_VARIABLE, None)
    try:
        done = subprocess.run([path] + args, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired) as error:
        print("%s %s: %s" % (path, " ".join(args), error))
        sys.exit(2)
    return done.returncode, done.stdout + done.stderr


def section(text, start):
    """The part of a usage text from the line `start` to the next blank line."""
    at = text.find("\n" + start)
    if at < 0:
        return ""
    rest = text[at + 1:]
    end = rest.find("\n\n")
    return rest if end < 0 else rest[:end]


class CProgram:
    """What a program's usage says it takes."""

    def __init__(self, name, path, home):
        self.name = name
        status, usage = run(path, ["--help"], home)
        if status != 0:
            print("%s --help: status %d\n%s" % (name, status, usage))
            sys.exit(2)
        self.options = set(HELP_OPTION.findall(usage))
        self.commands = set(HELP_COMMAND.findall(section(usage, "Subcommands:")))
        for command in sorted(self.commands):
            status, usage = run(path, [command, "--help"], home)
            if status != 0:
                print("%s %s --help: status %d\n%s" % (name, command, status, usage))
                sys.exit(2)
            self.options |= set(HELP_OPTION.findall(usage))
        # The desktop program opens its window without arguments; the others
        # stop with a usage error that names what they need.
        self.required = set()
        if name != "QT40_new":
            _, complaint = run(path, [], home)
            self.required = set(OPTION.findall(complaint))


def plain(line):
    """A roff line as it reads: minus signs and fonts resolved."""
    return FONT.sub("", line.replace("\\-", "-").replace("\\&", ""))


class CPage:
    """The options and commands a man page names, by where it names them."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as page:
            lines = page.read().splitlines()
        self.named = set()  # anywhere on the page
        self.tags = set()  # the tags of OPTIONS
        self.tags_by_subsection = {}
        self.synopsis = set()
        self.synopsis_commands = set()
        self.command_tags = set()
        self.sim_entries = []  # the text of each QT40_SIM_OPTIONS entry
        heading, subsection, after_tp, entry = "", "", False, None
        for line in lines:
            text = plain(line)
            options = set(OPTION.findall(text))
            self.named |= options
            if line.startswith(".SH"):
                heading, subsection = text[3:].strip().strip('"'), ""
            elif line.startswith(".SS"):
                subsection = text[3:].strip().strip('"')
            if entry is not None and line.startswith((".TP", ".SH", ".SS")):
                self.sim_entries.append(" ".join(entry))
                entry = None
            if entry is not None:
                entry.append(text)
            if after_tp:
                if heading == "OPTIONS":
                    self.tags |= options
                    self.tags_by_subsection.setdefault(subsection, set()).update(options)
                elif heading == "COMMANDS":
                    words = text.split()
                    if len(words) > 1:
                        self.command_tags.add(words[1])
                elif heading == "ENVIRONMENT" and SIM_VARIABLE in text:
                    entry = []
            if heading == "SYNOPSIS":
                self.synopsis |= options
                words = text.split()
                if len(words) == 2 and words[0] == ".B" and not words[1].startswith("-"):
                    self.synopsis_commands.add(words[1])
            after_tp = line.startswith(".TP")
        if entry is not None:
            self.sim_entries.append(" ".join(entry))


def differences(what, documented, actual, extra="is documented but not taken",
                missing="is taken but not documented"):
    """Lines that tell what the page has and the program lacks, and back."""
    return (["%s: %s %s" % (what, name, extra) for name in sorted(documented - actual)] +
            ["%s: %s %s" % (what, name, missing) for name in sorted(actual - documented)])


def dashes(names):
    return {"--" + name for name in names}


def check_page(program, page, all_options):
    problems = differences("OPTIONS", dashes(page.tags), dashes(program.options))
    for name in sorted(page.named - all_options):
        problems.append("--%s is named but no program takes it" % name)
    for name in sorted(program.required - page.synopsis):
        problems.append("SYNOPSIS: --%s is required one way or another but not shown" % name)
    problems += differences("SYNOPSIS", page.synopsis_commands - {program.name}, program.commands,
                            "is shown but no command", "is a command but not shown")
    problems += differences("COMMANDS", page.command_tags, program.commands,
                            "has an entry but is no command", "is a command without an entry")
    return problems


def check_sim_entries(pages, sim_page):
    """Each QT40_SIM_OPTIONS entry that names options against the grouping
    of mu50sim(1); the list of pages whose entries were checked."""
    device = sim_page.tags_by_subsection.get("Device", set())
    line = sim_page.tags_by_subsection.get("Line", set())
    problems, checked = [], []
    if not device or not line:
        return ["mu50sim(1): OPTIONS has no subsections Device and Line"], checked
    for name, page in sorted(pages.items()):
        for entry in page.sim_entries:
            # The options after the last "not" that some follow are refused.
            cut = len(entry)
            for match in NOT.finditer(entry):
                if OPTION.search(entry, match.end()):
                    cut = match.start()
            taken = dashes(OPTION.findall(entry[:cut]))
            refused = dashes(OPTION.findall(entry[cut:]))
            if not taken and not refused:
                continue  # a reference to mu50sim(1), nothing to hold
            checked.append(name)
            what = "%s(1) %s" % (name, SIM_VARIABLE)
            problems += differences(what, refused, dashes(line), "is refused but no line option of mu50sim",
                                    "is a line option of mu50sim not said to be refused")
            if taken:
                problems += differences(what, taken, dashes(device), "is taken but no device option of mu50sim",
                                        "is a device option of mu50sim not said to be taken")
    return problems, checked


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    man_dir = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory(prefix="man-check-") as home:
        programs = {}
        for argument in sys.argv[2:]:
            name, _, path = argument.partition("=")
            programs[name] = CProgram(name, path, home)
    all_options = set().union(*(program.options for program in programs.values()))
    pages = {name: CPage(os.path.join(man_dir, name + ".1")) for name in programs}
    for name in sorted(programs):
        for problem in check_page(programs[name], pages[name], all_options):
            problems.append("%s(1) %s" % (name, problem))
    sim_page = pages.get("mu50sim") or CPage(os.path.join(man_dir, "mu50sim.1"))
    sim_problems, checked = check_sim_entries(pages, sim_page)
    problems += sim_problems
    for name in ("qt40", "mu50sim"):
        if name in pages and name not in checked:
            problems.append("%s(1): no %s entry that names the device options" % (name, SIM_VARIABLE))
    for problem in problems:
        print(problem)
    if problems:
        print("%d differences between the man pages in %s and the programs" % (len(problems), man_dir))
        return 1
    print("the man pages of %s document exactly their options" % ", ".join(sorted(programs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
