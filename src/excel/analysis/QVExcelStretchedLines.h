#pragma once
// Justified prose drawn a word at a time: its word spaces are stretched
// alike, past the word space the capture joins words at, and each word
// would stand in a cell of its own. A stretch of words drawn one after the
// other on one baseline, three or more gaps that are all about as wide as
// each other and under an em and a half, with few of them over gutters the
// lines beside it leave, its words not lined up with theirs and not heading
// columns of figures below it, is one line of text: its words join with one
// space each. The cells of a table's row stand at their columns, whose gaps
// differ, or hold numbers; its header stands over the gutters between them,
// lines up with its cells, or stands over the columns of rows of figures
// however far below (a group label between).

#include "excel/analysis/QVExcelRunText.h"

#include <memory>
#include <vector>

class QVExcelStretchedLines {
public:
    using RunList = std::vector<std::shared_ptr<QVExcelRunText>>;

    /// Joins the words of every stretched line of `runs` (in drawing order)
    /// into its first run.
    static void join(RunList& runs);

    /// A line holds at least this many stretched gaps.
    static constexpr size_t kLeastGaps = 3;
    /// No gap is wider than this many ems...
    static constexpr double kMostGapEms = 1.5;
    /// ...nor this many times the narrowest gap of the line.
    static constexpr double kMostSpread = 1.6;
    /// Its words hold this many letters on average.
    static constexpr double kLeastWordLetters = 3.0;
};
