/*
 * Writes a text run as a w:r whose text is split at tab characters into w:t and w:tab children.
 * The file also holds the measures used when drawn pieces are merged into runs: how far a piece
 * may start back over the text before it, a wider allowance between arrow and rule signs, rounded
 * edge keys, and counts of the leader dots that end a contents line.
 */
#include "docx/QVDocxRunText.h"

#include "docx/QVDocxUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// The rectangle starts at the transform's top-left point. Its width is the measured text width,
// and its height is the vertical distance between the top-left and bottom-left points, positive
// either way.
platform::Rect QVDocxRunText::displayRect() const {
    const QVPDF_CTMInfo& info = ctmInfo();
    return {info.topLeft, {textWidth_, std::fabs(info.bottomLeft.y - info.topLeft.y)}};
}

void QVDocxRunText::writeWithXMLWriter(XMLFileWriter& w) const {
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w, rightToLeft_);
    // A tab character goes to the next tab stop: WordprocessingML writes it
    // as an element of its own between the run's texts.
    size_t from = 0;
    while (true) {
        const size_t tab = runText_.find(u'\t', from);
        const size_t end = tab == std::u16string::npos ? runText_.size() : tab;
        // A segment is written only when it holds characters, except that a run with no tab and no
        // text still gets one empty w:t. So "a\tb" gives t "a", tab, t "b", while "\t" gives a
        // lone w:tab.
        if (end > from || (tab == std::u16string::npos && from == 0)) {
            w.writeStartElementWithNamespace(ns, "t");
            // xml:space="preserve" keeps the segment's leading and trailing spaces.
            w.writeAttributeWithNamespace("http://www.w3.org/XML/1998/namespace", "space",
                                          "preserve");
            w.writeCharacters(runText_.substr(from, end - from));
            w.writeEndElement();
        }
        if (tab == std::u16string::npos)
            break;
        w.writeEmptyElementWithNamespace(ns, "tab");
        from = tab + 1;
    }
    w.writeEndElement();
}

double QVDocx_GlyphOverlap(double size) {
    return std::max(2.0, 0.2 * size);
}

double QVDocx_PieceOverlap(double size, const std::u16string& before, const std::u16string& piece) {
    constexpr std::u16string_view kExtenders = u"=\u2212-\u2013\u2014\u21D2\u21D0\u21D4\u2192\u2190"
                                               u"\u2194\u27F9\u27F8\u27FA\u27F6\u27F5\u27F7";
    // Every extender but "=" and "-" lies past U+2012: most signs are
    // told by that alone.
    const auto extender = [&](char16_t c) {
        return c == u'=' || c == u'-' ||
               (c > 0x2012 && kExtenders.find(c) != std::u16string_view::npos);
    };
    // Example at size 10, where the text ends in "=" and the piece starts with U+2192: the overlap
    // is max(2, 6) = 6 pt instead of 2.
    if (!before.empty() && !piece.empty() && extender(before.back()) && extender(piece.front()))
        return std::max(QVDocx_GlyphOverlap(size), 0.6 * size);
    return QVDocx_GlyphOverlap(size);
}

bool QVDocx_IsArrowOrRule(const std::u16string& text) {
    size_t signs = 0;
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == 0x00A0)
            continue;
        if (!(c == u'=' || c == u'-' || c == u'~' || c == 0x2212 || (c >= 0x2190 && c <= 0x21FF) ||
              (c >= 0x27F0 && c <= 0x27FF) || (c >= 0x2900 && c <= 0x297F)))
            return false;
        ++signs;
    }
    // An empty text, or one of blanks alone, counts no sign and gives false.
    return signs > 0;
}

double QVDocx_EdgeKey(double x) {
    return std::round(x * 100.0);
}

bool QVDocx_IsLeader(char16_t c) {
    return c == u'.' || c == 0x2026 || c == 0x00B7;
}

// Walks back from the end: first blanks, then leaders, skipping one blank only when a leader
// stands before it. ". . ." counts 3 and reaches the start, so it returns 3 + before; "Intro...."
// returns 4.
size_t QVDocx_TrailingLeaders(const std::u16string& text, size_t before) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == 0x00A0; };
    size_t k = text.size();
    while (k > 0 && blank(text[k - 1]))
        --k;
    size_t dots = 0;
    while (k > 0 && QVDocx_IsLeader(text[k - 1])) {
        ++dots;
        --k;
        if (k > 1 && blank(text[k - 1]) && QVDocx_IsLeader(text[k - 2]))
            --k;
    }
    while (k > 0 && blank(text[k - 1]))
        --k;
    return k == 0 ? dots + before : dots;
}
