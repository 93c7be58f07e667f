#pragma once
// Internal to the content interpreter: its shared per-page context, its
// resource collections and the operator callbacks, grouped by concern in
// QVPDFConentParser{Text,Path,Graphics,XObject}.cpp.

#include "pdf/colour/QVPDFColorSpaceCollection.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/QVPDFExtGStateCollection.h"
#include "pdf/content/QVPDFPageBudget.h"
#include "pdf/content/QVPDFRenderState.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/shading/QVPDFShadingPatternCollection.h"
#include "pdf/xobject/QVPDFXObjectCollection.h"
#include "platform/pdf/PdfContentScanner.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct QVPDFConentParser::Collections {
    QVPDFFontCollection fonts;
    QVPDFColorSpaceCollection colorSpaces;
    QVPDFXObjectCollection xObjects;
    QVPDFExtGStateCollection extGStates;
    QVPDFShadingPatternCollection shadings;
};

/// The strings of one BT ... ET shown in a clipping rendering mode (4 to 7),
/// for a delegate that asks for text clips: each with its advance, its state
/// at the report, whether it was held back (mode 7; modes 4 to 6 show their
/// text at once) and whether it repeats a string the page showed at the same
/// place. Settled once: by the first image painted through it, or when no
/// state holds it any more.
struct QVPDFTextClip {
    struct Piece {
        std::u16string text;
        platform::Size advance;
        std::unique_ptr<QVPDFRenderState> state;
        bool held;
        bool repeats;
    };
    std::vector<Piece> pieces;
    bool settled = false;
};

struct QVPDFConentParser::PageContext {
    /// Form streams being run, outermost first: a form met again on this path
    /// would recurse, and is cut.
    std::vector<platform::PdfObjectId> activeForms;
    explicit PageContext(const QVPDFPageBudget& b)
        : budget(b), operations{b.maxOperations, 0, b.cancel} {}
    QVPDFPageBudget budget;
    /// Operators run so far on the page, its forms' included.
    platform::PdfOperationBudget operations;
    /// Decoded content bytes interpreted so far: the page's, and each form's
    /// at every invocation.
    uint64_t contentBytes = 0;
    /// Form invocations so far.
    uint64_t formInvocations = 0;
    /// Forms whose content was left out as damaged (decode parameters that
    /// declare rows longer than their data), by object.
    std::set<uint64_t> damagedForms;
    /// Forms whose content broke off at damage (its data, or its reading
    /// ending inside an operand), by object: what came before it was read.
    std::set<uint64_t> brokenForms;
    /// The page's own content broke off so.
    bool pageBrokeOff = false;
    /// Collections by resource dictionary, so a form invoked again and again
    /// parses its fonts once per page.
    std::map<uint64_t, std::shared_ptr<Collections>> cache;
    /// The mean colours of the shading patterns chosen so far, by object:
    /// a pattern chosen for each of thousands of paths is read once.
    std::map<uint64_t, std::optional<QVPDFRGB>> patternMeans;
    /// Inline images met so far on the page; names them "EI-1", "EI-2", ...
    uint64_t inlineImageCount = 0;
    /// The page's box in default user space (setPageBox), for cutting text
    /// that runs far off the page.
    std::optional<platform::Rect> pageBox;
    /// An annotation's appearance went beyond the budget: no more are drawn.
    bool annotationsStopped = false;
    /// One character as text showing decodes it: its code, its bytes, its
    /// Unicode units (all 16 as decoding leaves them), its advance for a
    /// font size of 1, and whether it is one blank (reported as a space).
    struct DecodedChar {
        uint32_t code;
        int bytes;
        int uLen;
        float dx, dy;
        bool blank;
        uint32_t u[16];
    };
    /// The font of the last string shown, held, and what is worked out once
    /// for a run of strings in it (a page's strings come in long runs of one
    /// font): the signs of its private-use characters and, for a font whose
    /// every byte decodes alone (a simple font), each byte met as decoded.
    struct FontRun {
        std::shared_ptr<const QVPDFFont> font;
        QVPDF_SymbolSet symbols = QVPDF_SymbolSet::None;
        bool bytesAlone = false;
        std::array<bool, 256> known{};
        std::array<DecodedChar, 256> chars;
    };
    FontRun fontRun;
    /// The last horizontal string with text, as shown: its matrices, where
    /// its last glyph's own advance ends along its text space, its size,
    /// scaling and character spacing, and the letter-spacing of the line it
    /// continued (points) when its own spacing opened word gaps. A string
    /// that continues its line is set against that line's letter-spacing.
    /// Only kept here: it is measured when a string's spacing asks.
    struct SpacedLine {
        platform::AffineTransform textMatrix, ctm;
        double inkEnd = 0;
        double fontSize = 0, scaling = 1, charSpacing = 0;
        std::optional<double> lineSpacing;
        /// Where it stands on the page, kept when it was worked out.
        struct Place {
            double x, y;         // its start, in page space
            double stepX, stepY; // one unit of its text space along the baseline
            double dirX, dirY;   // the unit vector its glyphs advance along
            double unit;         // points per unit of text space along the baseline
            double em;           // its em along the line (the lesser of width and height)
        };
        std::optional<Place> place;
    };
    std::optional<SpacedLine> spacedLine;
    /// The line the last string stood on, followed once a string's spacing
    /// has been met on the page: where it starts (page space) and runs, the
    /// font and size of its first string, the least spacing of its strings
    /// not cut (points), and whether a string on it was cut at word gaps its
    /// spacing opened. Such a line's next line in the same paragraph hands
    /// its letter-spacing on to that line's first string. The font is only
    /// compared, never used.
    struct SpacedParagraph {
        const QVPDFFont* font = nullptr;
        double fontSize = 0, scaling = 1;
        double x = 0, y = 0, dirX = 1, dirY = 0;
        double leastSpacing = 0;
        bool wordGaps = false;
    };
    std::optional<SpacedParagraph> spacedParagraph;
    /// A string that starts a line, one or two glyphs set a word gap apart
    /// by its character spacing, held unreported until the string after it
    /// shows whether that spacing parts words (the next string goes on from
    /// its last glyph, or with a narrower spacing) or tracks the line (the
    /// next string keeps the spacing, from where the spacing ends). Both
    /// readings are kept: the string whole, and cut at its spacing as a
    /// string amid a line is. Settled by the next string shown, and before
    /// anything else is reported or the stream ends; with no string after
    /// it on its line, the paragraph above decides as it would have.
    /// A longer string amid a line whose spacing stands a word gap beyond
    /// the line's letter-spacing is held the same way: cut only when the
    /// string after it shows that letter-spacing again or goes on from its
    /// last glyph, whole otherwise (a word tracked at a line's end).
    struct HeldString {
        /// A piece to report: its text, where it starts and ends along the
        /// string (text space), its height, and whether it holds glyphs.
        struct Piece {
            std::u16string text;
            double start, end, height;
            bool glyphs;
        };
        /// The state at the string's start.
        std::unique_ptr<QVPDFRenderState> state;
        std::vector<Piece> whole, cut;
        size_t glyphs = 0;  // glyphs with text
        double spacing = 0; // its character spacing, points
        /// The letter-spacing the paragraph above hands on, when the string's
        /// spacing opens word gaps against it.
        std::optional<double> paragraphSpacing;
        /// For a string held amid a line: the letter-spacing of that line.
        std::optional<double> lineSpacing;
    };
    std::optional<HeldString> heldString;
    /// A string of vertical writing that shows one glyph, held unreported
    /// until the string after it shows how the glyphs follow each other:
    /// down a column, or along the baseline to the right (a producer that
    /// sets level text in a font of vertical writing, each letter placed by
    /// itself). A glyph of such a row is reported as level text, from its
    /// glyph's horizontal origin with its horizontal advance; a glyph of a
    /// column as vertical writing. Settled by the next string shown, and
    /// before anything else is reported or the stream ends.
    struct HeldGlyph {
        /// The state at the string's start.
        std::unique_ptr<QVPDFRenderState> state;
        std::u16string text;
        bool glyphs = false;
        /// Its advances (text space): down the column as shown, and set level.
        double width = 0, height = 0, levelWidth = 0;
        /// Where its glyph's horizontal origin stands from the pen (text space).
        double originX = 0, originY = 0;
        /// The pen on the page, the unit vector of its baseline, points per
        /// unit of text space along it, and its em (points).
        double x = 0, y = 0, dirX = 1, dirY = 0, unit = 1, em = 1;
        /// It stands on the row of level glyphs the string before it began.
        bool inRow = false;
    };
    std::optional<HeldGlyph> heldGlyph;

    /// A marked-content span with /ActualText whose glyphs are being shown:
    /// their text is replaced by its text, reported once at its end.
    struct ActualTextSpan {
        std::u16string text;
        /// The state at the span's first glyph; none until one is shown.
        std::unique_ptr<QVPDFRenderState> first;
        /// User space to the first glyph's text space.
        platform::AffineTransform toFirst;
        /// How far the glyphs reach along the first one's baseline, in its
        /// text space (its start at 0).
        double minX = 0, maxX = 0;
        /// Whether the glyphs' own text was blanks only; while it is, the
        /// pieces as shown, to be reported as they were when the span's text
        /// does not replace them.
        bool blankGlyphs = true;
        /// Whether a glyph shown in the span draws a sign though its text is
        /// a blank (a period a subset's map gives as a space): its glyphs
        /// are then no gap, and the span's text stands for them.
        bool drawnBlank = false;
        struct Piece {
            std::u16string text;
            platform::Size advance;
            std::unique_ptr<QVPDFRenderState> state;
        };
        std::vector<Piece> blankPieces;
    };
    std::optional<ActualTextSpan> actualText;
    /// A finished span of blank glyphs whose text is a soft hyphen, held
    /// until the next text tells whether it stands inside a word.
    std::optional<ActualTextSpan> softHyphen;
    /// The open marked-content sequences (BMC, BDC), page and forms alike:
    /// whether each opened the /ActualText span.
    std::vector<bool> markedContent;
    /// The document's layers, for the page and its forms; none: all shown.
    std::shared_ptr<QVPDFOptionalContent> optionalContent;
    bool shown(const platform::PdfObject& oc) const {
        return !optionalContent || optionalContent->shown(oc);
    }
    /// The number of sequences open below the outermost one on a layer that
    /// is off: while it is open, nothing is reported.
    std::optional<size_t> hiddenBelow;
    bool hidden() const { return hiddenBelow && markedContent.size() > *hiddenBelow; }
    /// Glyphs shown without any text, by font name.
    std::map<std::string, size_t> glyphsWithoutUnicode;

    /// Text clips of the page not yet settled, oldest first (the one the
    /// open BT ... ET is building included), for a delegate that asks for
    /// text clips.
    std::vector<std::shared_ptr<QVPDFTextClip>> textClips;
    /// The clip the open BT ... ET builds; none before its first clip string.
    std::shared_ptr<QVPDFTextClip> buildingTextClip;
    /// Visible strings reported so far on the page (the last kMaxShownTexts),
    /// for a delegate that asks for text clips: a hash of the text, where its
    /// start stands on the page and the tolerance it is matched within.
    struct ShownText {
        size_t hash;
        double x, y, tolerance;
    };
    static constexpr size_t kMaxShownTexts = 4096;
    std::vector<ShownText> shownTexts;
    size_t nextShownText = 0; // where the next one goes once the list is full
};

struct QVPDFConentParser::Operators {
    struct Entry {
        const char* name;
        platform::PdfOperatorCallback callback;
    };
    /// The operator table's entries in registration order.
    static std::vector<Entry> entries();

    static QVPDFConentParser& parser(void* info) { return *static_cast<QVPDFConentParser*>(info); }

    /// A number operand that a PDF real can hold; NaN, infinities and values
    /// beyond the real range are damage.
    static bool popReal(platform::PdfScanner& s, double& out) {
        constexpr double kMaxReal = 3.403e38;
        return s.popNumber(out) && std::isfinite(out) && std::fabs(out) <= kMaxReal;
    }
    /// `n` reals, stored in operand order.
    static bool popReals(platform::PdfScanner& s, double* out, int n) {
        for (int i = n - 1; i >= 0; --i)
            if (!popReal(s, out[i]))
                return false;
        return true;
    }

    // Compatibility sections, marked points: nothing.
    static void none(platform::PdfScanner&, void*) {}

    // Marked content (QVPDFConentParserMarked.cpp).
    static void BMC(platform::PdfScanner&, void*);
    static void BDC(platform::PdfScanner&, void*);
    static void EMC(platform::PdfScanner&, void*);
    /// Closes the sequences opened since there were `depth` (a stream that
    /// ends without closing its own).
    static void closeMarkedContent(QVPDFConentParser& p, size_t depth);
    /// Takes a shown piece of text into the open /ActualText span, if any:
    /// true when it was taken (and must not be reported).
    static bool takenByActualText(QVPDFConentParser& p, const std::u16string& piece,
                                  platform::Size advance);
    /// Notes, for the open /ActualText span, the glyphs of a string about to
    /// be shown that draw a sign whose text is a blank.
    static void noteDrawnBlanks(QVPDFConentParser& p, const QVPDFFont& font,
                                const std::string& bytes);
    /// Settles a held soft hyphen before `piece` (none: the page ends, or
    /// the piece is another span's): true when the piece was reported.
    static bool settleSoftHyphen(QVPDFConentParser& p, const std::u16string* piece,
                                 platform::Size advance);
    /// Reports a held line-initial string (see PageContext::HeldString),
    /// cut or whole. `next`: where the string shown after it starts and its
    /// character spacing (points); none when something else comes first.
    static void settleHeldString(QVPDFConentParser& p,
                                 const PageContext::SpacedLine::Place* next = nullptr,
                                 double nextSpacing = 0);
    /// Reports a held glyph of vertical writing (see PageContext::HeldGlyph),
    /// level or as shown. `next`: where the pen of the string shown after it
    /// stands on the page; none when something else comes first. True when
    /// that string stands on the held glyph's row.
    static bool settleHeldGlyph(QVPDFConentParser& p, const platform::Point* next = nullptr);

    // Text (QVPDFConentParserText.cpp).
    /// Reports one piece of shown text to `delegate`, or holds it in the
    /// text clip being built (see QVPDFConentParserDelegate::wantsTextClips).
    static void reportText(QVPDFConentParser& p, QVPDFConentParserDelegate* delegate,
                           const std::u16string& text, platform::Size advance);
    /// An image is drawn under the current state's text clip: the clip's
    /// held strings are reported (the first time) each in the colour
    /// `colourOf` gives it, those repeating shown text as painted again, and
    /// the image is not reported.
    static void
    paintThroughTextClip(QVPDFConentParser& p,
                         const std::function<QVPDFRGB(const QVPDFTextClip::Piece&)>& colourOf);
    /// Settles the text clips no state on the stack holds any more (all of
    /// them with `all`, at the page's end): their held strings are reported
    /// as they were shown, invisible.
    static void releaseTextClips(QVPDFConentParser& p, bool all = false);
    /// `arraySpacing`: for a string of a TJ array, the letter-spacing the
    /// array sets its glyphs with (points), when the array shows it.
    /// `shiftAfter`: the move of the array's adjustments between the string
    /// and the next string of the array (text space). `gapsInStrings`: the
    /// array pulls its words' letters together at its adjustments, so a gap
    /// its spacing opens inside a string of any length is a word gap.
    static void showTextString(QVPDFConentParser& p, const std::string& bytes,
                               std::optional<double> arraySpacing = std::nullopt,
                               double shiftAfter = 0, bool gapsInStrings = false);
    static void BT(platform::PdfScanner&, void*);
    static void ET(platform::PdfScanner&, void*);
    static void Tj(platform::PdfScanner&, void*);
    static void quote(platform::PdfScanner&, void*);
    static void doubleQuote(platform::PdfScanner&, void*);
    static void TJ(platform::PdfScanner&, void*);
    static void Tm(platform::PdfScanner&, void*);
    static void Td(platform::PdfScanner&, void*);
    static void TD(platform::PdfScanner&, void*);
    static void Tstar(platform::PdfScanner&, void*);
    static void Tw(platform::PdfScanner&, void*);
    static void Tc(platform::PdfScanner&, void*);
    static void TL(platform::PdfScanner&, void*);
    static void Tz(platform::PdfScanner&, void*);
    static void Ts(platform::PdfScanner&, void*);
    static void Tf(platform::PdfScanner&, void*);
    static void Tr(platform::PdfScanner&, void*);

    // Colour and graphics state (QVPDFConentParserGraphics.cpp).
    static void CS(platform::PdfScanner&, void*);
    static void cs(platform::PdfScanner&, void*);
    static void G(platform::PdfScanner&, void*);
    static void g(platform::PdfScanner&, void*);
    static void K(platform::PdfScanner&, void*);
    static void k(platform::PdfScanner&, void*);
    static void RG(platform::PdfScanner&, void*);
    static void rg(platform::PdfScanner&, void*);
    static void ri(platform::PdfScanner&, void*);
    static void SC(platform::PdfScanner&, void*);
    static void sc(platform::PdfScanner&, void*);
    static void SCN(platform::PdfScanner&, void*);
    static void scn(platform::PdfScanner&, void*);
    static void gs(platform::PdfScanner&, void*);
    static void cm(platform::PdfScanner&, void*);
    static void q(platform::PdfScanner&, void*);
    static void Q(platform::PdfScanner&, void*);
    static void sh(platform::PdfScanner&, void*);
    static void i(platform::PdfScanner&, void*);
    static void d(platform::PdfScanner&, void*);
    static void w(platform::PdfScanner&, void*);
    static void j(platform::PdfScanner&, void*);
    static void J(platform::PdfScanner&, void*);
    static void M(platform::PdfScanner&, void*);

    // Paths (QVPDFConentParserPath.cpp).
    static void paint(QVPDFConentParser& p, bool close, bool evenOdd, bool stroke, bool fill);
    /// The delegate that gets what is painted now: none inside content on a
    /// layer that is off.
    static QVPDFConentParserDelegate* painter(QVPDFConentParser& p) {
        return hidden(p) ? nullptr : p.delegate_;
    }
    static bool hidden(const QVPDFConentParser& p) { return p.page_ && p.page_->hidden(); }
    static void b(platform::PdfScanner&, void*);
    static void B(platform::PdfScanner&, void*);
    static void bstar(platform::PdfScanner&, void*);
    static void Bstar(platform::PdfScanner&, void*);
    static void f(platform::PdfScanner&, void*);
    static void F(platform::PdfScanner&, void*);
    static void fstar(platform::PdfScanner&, void*);
    static void s(platform::PdfScanner&, void*);
    static void S(platform::PdfScanner&, void*);
    static void n(platform::PdfScanner&, void*);
    static void re(platform::PdfScanner&, void*);
    static void l(platform::PdfScanner&, void*);
    static void m(platform::PdfScanner&, void*);
    static void h(platform::PdfScanner&, void*);
    static void W(platform::PdfScanner&, void*);
    static void Wstar(platform::PdfScanner&, void*);
    static void c(platform::PdfScanner&, void*);
    static void v(platform::PdfScanner&, void*);
    static void y(platform::PdfScanner&, void*);

    // XObjects and inline images (QVPDFConentParserXObject.cpp).
    static void Do(platform::PdfScanner&, void*);
    static void EI(platform::PdfScanner&, void*);
    /// The mean colour of the shading pattern of that name in the resources
    /// (once per pattern object and page); none for a tiling pattern, whose
    /// cell would have to be drawn to know it, and for a name the resources
    /// do not hold.
    static std::optional<QVPDFRGB> patternMeanRGB(QVPDFConentParser& p, const std::string& name);
    /// `from`: the XObject collection of the resources that hold the name.
    static void runFormXObject(QVPDFConentParser& p, const std::string& name,
                               const platform::PdfObject& stream,
                               const QVPDFXObjectCollection& from);
    /// Runs a form's stream in a child interpreter on the page's stack, with
    /// `state` pushed for it (the form's CTM already in it) and popped after.
    static void runFormStream(QVPDFConentParser& p, const platform::PdfObject& stream,
                              std::unique_ptr<QVPDFRenderState> state);
    /// The same for content made here (a field's look drawn from its value),
    /// with `dict` (its /Resources) in place of a stream's dictionary.
    static void runGeneratedForm(QVPDFConentParser& p, const platform::PdfObject& dict,
                                 std::string content, std::unique_ptr<QVPDFRenderState> state);
    static void runFormContent(QVPDFConentParser& p, const platform::PdfObject& dict,
                               platform::PdfObjectId id,
                               std::shared_ptr<platform::PdfContentStream> content,
                               std::unique_ptr<QVPDFRenderState> state);
};
