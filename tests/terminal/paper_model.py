"""A terminal model that reads the bytes a program wrote and tells which
cells are not on black paper.

    python3 paper_model.py OUTPUT WIDTH HEIGHT BCE

It clears as a description says: with BCE 1 an erase fills with the
background colour set, with 0 with the terminal's own background (as tmux
and screen do), which is never black here. It prints the text of every row
(blanks at the ends dropped, as tmux's capture-pane shows them) and ends with
status 3 and the first few cells that are not black, or status 2 on a
sequence it does not model, so that nothing it misreads can pass.
"""
import re
import sys

DEFAULT = None  # the terminal's own background


def unmodelled(what):
    print(what, file=sys.stderr)
    sys.exit(2)


class Terminal:
    def __init__(self, width, height, bce):
        self.width, self.height, self.bce = width, height, bce
        self.row = self.column = 0
        self.background = DEFAULT
        self.wrap = True
        self.cells = []
        self.erase_all(DEFAULT)

    def erase_paper(self):
        return self.background if self.bce else DEFAULT

    def erase_all(self, paper):
        self.cells = [[(" ", paper)] * self.width for _ in range(self.height)]

    def erase(self, row, start, end):
        for column in range(start, min(end, self.width)):
            self.cells[row][column] = (" ", self.erase_paper())

    def put(self, char):
        if self.column >= self.width:
            if not self.wrap:
                self.column = self.width - 1
            else:
                self.column = 0
                self.row += 1
                if self.row >= self.height:
                    unmodelled("the terminal scrolled: a character was written past the bottom right cell")
        self.cells[self.row][self.column] = (char, self.background)
        self.column += 1

    def sgr(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        at = 0
        while at < len(codes):
            code = codes[at]
            if code == 0 or code == 49:
                self.background = DEFAULT
            elif 40 <= code <= 47:
                self.background = code - 40
            elif 100 <= code <= 107:
                self.background = code - 100 + 8
            elif code in (38, 48) and at + 1 < len(codes):
                length = {5: 2, 2: 4}.get(codes[at + 1], 1)
                if code == 48 and codes[at + 1] == 5:
                    self.background = codes[at + 2]
                elif code == 48 and codes[at + 1] == 2:
                    self.background = tuple(codes[at + 2:at + 5])
                at += length
            at += 1

    def csi(self, private, params, final):
        numbers = [int(p) if p else 0 for p in params.split(";")] if params else []
        first = numbers[0] if numbers else 0
        if private:
            if final in "hl" and "1049" in params.split(";") and final == "h":
                self.erase_all(DEFAULT)
                self.row = self.column = 0
            if final in "hl" and "7" in params.split(";"):
                self.wrap = final == "h"
            if final not in "hl":
                unmodelled(f"unmodelled sequence: CSI {private}{params}{final}")
            return
        if final in "Hf":
            row = numbers[0] if len(numbers) > 0 and numbers[0] else 1
            column = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.column = min(row, self.height) - 1, min(column, self.width) - 1
        elif final == "C":
            self.column = min(self.column + max(first, 1), self.width - 1)
        elif final == "d":
            self.row = min(max(first, 1), self.height) - 1
        elif final == "G":
            self.column = min(max(first, 1), self.width) - 1
        elif final == "J":
            if first == 0:
                self.erase(self.row, self.column, self.width)
                for row in range(self.row + 1, self.height):
                    self.erase(row, 0, self.width)
            elif first == 2:
                for row in range(self.height):
                    self.erase(row, 0, self.width)
            else:
                unmodelled(f"unmodelled sequence: CSI {params}J")
        elif final == "K":
            start, end = {0: (self.column, self.width), 1: (0, self.column + 1), 2: (0, self.width)}[first]
            self.erase(self.row, start, end)
        elif final == "@":
            row = self.cells[self.row]
            column = min(self.column, self.width - 1)
            inserted = [(" ", self.erase_paper())] * max(first, 1)
            self.cells[self.row] = (row[:column] + inserted + row[column:])[:self.width]
        elif final == "m":
            self.sgr(params)
        elif final == "r":
            self.row = self.column = 0
        elif final in "hlt":
            pass  # insert mode off, the window title kept: nothing drawn
        else:
            unmodelled(f"unmodelled sequence: CSI {params}{final}")


def main():
    data = open(sys.argv[1], "rb").read().decode("utf-8")
    terminal = Terminal(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1")
    sequence = re.compile(r"\x1b\[([?>]?)([0-9;]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78]|([\r\b\x0e\x0f\x07])|\x1b")
    at = 0
    while at < len(data):
        found = sequence.match(data, at)
        if found is None:
            char = data[at]
            if char == "\n":
                terminal.row = min(terminal.row + 1, terminal.height - 1)
            elif ord(char) < 32:
                unmodelled(f"unmodelled control byte {ord(char):#04x}")
            else:
                terminal.put(char)
            at += 1
            continue
        text = found.group(0)
        if found.group(3):
            terminal.csi(found.group(1), found.group(2), found.group(3))
        elif text == "\r":
            terminal.column = 0
        elif text == "\b":
            terminal.column = max(terminal.column - 1, 0)
        elif text == "\x1b":
            unmodelled(f"unmodelled escape at byte {at}: {data[at:at + 8]!r}")
        at = found.end()

    for row in terminal.cells:
        print("".join(char for char, _ in row).rstrip())
    wrong = [(row + 1, column + 1, cell[1]) for row, cells in enumerate(terminal.cells)
             for column, cell in enumerate(cells) if cell[1] != 0]
    if wrong:
        print(f"{len(wrong)} cells not on black paper, the first at (row, column, paper): {wrong[:5]}")
        sys.exit(3)


if __name__ == "__main__":
    main()
