#pragma once
// A letter set lower inside a line (the E of the TeX logo, dropped half an
// ex under its T and X; a subscript after its base) stands on a baseline of
// its own, and its box reaches lower than the line's: the row grouping would
// run on through it into the next line, and the stacking would then take the
// line's head for the first line of one cell with the next line. Such a run
// belongs to the line it lies in: it is found here, and the row grouping
// takes the line's baseline for it (QVExcelRunText::groupBase).
//
// A run belongs to a line when its baseline lies below the line's by more
// than one line allows (and an eighth of its size) and by no more than half
// its size, it is no larger than the line's text, it starts within a space
// of where a run of the line ends, and either a run of the line starts
// within a space of its end or it is smaller than the line's text (a
// script, whatever follows it); no run of the line lies across it by
// more than a kern; and it is letters or digits. Runs of its own baseline
// beside it (within a space) make it a line of its own.
//
// A smaller letter set higher (a footnote's mark after a figure, a degree
// sign, the A of the LaTeX logo) reaches above its line's top, into the line
// above where lines are set close: the row grouping would chain the two
// lines through it, and a mark after a table's figure would take a row of its
// own above the figure's. It belongs to its line too: its baseline lies above
// the line's by more than one line allows (and an eighth of its size) and by
// no more than three fifths of the line's size, it is at most four fifths of
// the line's size, it starts within a space of where a run of the line ends
// and ends after it, no run of the line reaches past it on both sides, and it
// is a few letters or digits with no runs of its own baseline beside it.

#include "excel/analysis/QVExcelRunText.h"

#include <cstddef>
#include <memory>
#include <vector>

class QVExcelLoweredLetters {
public:
    using RunList = std::vector<std::shared_ptr<QVExcelRunText>>;

    /// Sets the line baseline of every lowered letter of `runs`.
    static void attach(const RunList& runs);
    /// Sets the line baseline of every raised letter of `runs` that is no
    /// lowered letter.
    static void attachRaised(const RunList& runs);

    /// A lowered letter lies at most this share of its own size under its line.
    static constexpr double kMostDrop = 0.5;
    /// ...and more than this share of its size.
    static constexpr double kLeastDropShare = 0.125;
    /// A letter with no run of the line within a space after it is no
    /// larger than this share of the line's size.
    static constexpr double kScriptShare = 0.8;
    /// Runs of the line overlap the letter by at most this share of the
    /// line's size (a kern).
    static constexpr double kKernShare = 0.25;
    /// A space: this share of the line's size, between the letter and the
    /// runs of its line before and after it, either way.
    static constexpr double kSpaceShare = 0.4;
    /// A raised letter lies at most this share of its line's size above it.
    static constexpr double kMostRiseShare = 0.6;
    /// A raised mark holds at most this many letters or digits (UTF-16 units).
    static constexpr size_t kMostRaisedLength = 4;
};
