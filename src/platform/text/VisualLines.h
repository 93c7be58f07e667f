#pragma once
// The runs of a paragraph as the formats hold them (left to right along each
// line the page shows, the lines one after another) turned into reading
// order: each line holding right-to-left text is read back into logical
// order (Bidi.h), its runs cut where its stretches of one run and one
// direction begin and end.

#include "platform/text/Bidi.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// The runs in reading order. `textOf(run)` gives a run's text (none for a
/// run without text, such as a tab or a picture, which stays in its place and
/// ends the line's stretch before it); `leftOf(run)` where it starts across
/// the page: a run starting left of the one before it begins the next line.
/// `withText(run, text, rightToLeft)` makes a copy of the run holding `text`.
/// `rightToLeft`, when given, is set to the direction of the first line that
/// holds text. Runs without right-to-left text give none: they stand in
/// reading order already, and most paragraphs are spared a copy.
template <class Run, class TextOf, class LeftOf, class WithText>
std::optional<std::vector<Run>> runsInReadingOrder(const std::vector<Run>& runs, TextOf textOf,
                                                   LeftOf leftOf, WithText withText,
                                                   bool* rightToLeft = nullptr) {
    if (rightToLeft)
        *rightToLeft = false;
    bool any = false;
    for (const Run& run : runs)
        if (const std::u16string* t = textOf(run); t && holdsRightToLeftText(*t)) {
            any = true;
            break;
        }
    if (!any)
        return std::nullopt;
    std::vector<Run> out;
    out.reserve(runs.size());
    bool firstLine = true;
    size_t begin = 0;
    auto flush = [&](size_t end) {
        if (begin >= end)
            return;
        std::vector<std::u16string> texts;
        for (size_t i = begin; i < end; ++i)
            texts.push_back(*textOf(runs[i]));
        BidiLine line = logicalOrderOfVisualLine(texts);
        if (firstLine && rightToLeft)
            *rightToLeft = line.rightToLeft;
        firstLine = false;
        if (line.spans.empty()) {
            out.insert(out.end(), runs.begin() + long(begin), runs.begin() + long(end));
        } else {
            for (BidiSpan& span : line.spans)
                out.push_back(
                    withText(runs[begin + span.piece], std::move(span.text), span.rightToLeft));
        }
        begin = end;
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!textOf(runs[i])) {
            flush(i);
            out.push_back(runs[i]);
            begin = i + 1;
            continue;
        }
        if (i > begin && leftOf(runs[i]) < leftOf(runs[i - 1]))
            flush(i);
    }
    flush(runs.size());
    return out;
}

} // namespace platform
