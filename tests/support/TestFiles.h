#pragma once
// Small helpers shared by the test programs: the lines of a text file (a trace), and a plain
// white form of a given client size on the headless screen.

#include "platform/ui/Forms.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The lines of the file, without their line ends; none when it cannot be read.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The main window's positions in a trace, in order: every move, or only those after it was
// first shown. Point is anything made from {x, y}.
template <class Point>
std::vector<Point> TracedMoves(const std::vector<std::string>& trace, bool afterShow)
{
    std::vector<Point> out;
    bool shown = !afterShow;
    for (const std::string& l : trace) {
        if (l == "show\tMainForm1")
            shown = true;
        int x, y;
        if (shown && std::sscanf(l.c_str(), "move\tMainForm1\t%d\t%d", &x, &y) == 2)
            out.push_back({ x, y });
    }
    return out;
}

// A form named "Form" at (100, 50) with the given client size, border and a white client area,
// created through the application as the program creates its forms.
inline TForm* MakeForm(int clientWidth, int clientHeight, TFormBorderStyle border = bsToolWindow)
{
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetName("Form");
    form->SetBorderStyle(border);
    form->SetBounds(100, 50, 10, 10);
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
    form->SetColor(clWhite);
    return form;
}
