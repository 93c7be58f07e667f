#pragma once
// What the content interpreter reports while it runs, synchronously. During a
// report the delegate reads the current state from the interpreter
// (currentRenderingState) to place and style what is reported. Every report
// is optional; exceptions thrown by a report end the page's interpretation.

#include "platform/Geometry.h"
#include "platform/Path.h"

#include <memory>
#include <string>

class QVPDFConentParser;
class QVPDFImageXObject;

class QVPDFConentParserDelegate {
public:
    virtual ~QVPDFConentParserDelegate() = default;

    /// One shown string, or one piece of it: a string is cut where blanks or
    /// character spacing leave a gap wider than 0.8 em, and wide blanks before
    /// or after its text are left out. The decoded text (never empty) and the
    /// advance of the piece in text space before the text matrix; the state's
    /// text matrix is that of the piece's start.
    virtual void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                             platform::Size textOffset) {
        (void)parser, (void)text, (void)textOffset;
    }
    /// A painted path in user space (the CTM not applied), valid during the call.
    virtual void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                             bool fill) {
        (void)parser, (void)path, (void)stroke, (void)fill;
    }
    /// An image XObject or inline image was drawn; none when no image object
    /// of that name is available.
    virtual void didScanXObjectImage(QVPDFConentParser& parser,
                                     const std::shared_ptr<const QVPDFImageXObject>& image) {
        (void)parser, (void)image;
    }
    /// Whether drawn images are written to their files before they are
    /// reported. A delegate that keeps nothing of images answers false: its
    /// images are reported unwritten, which spares decoding and encoding them
    /// and leaves no files behind.
    virtual bool wantsImageFiles() const { return true; }
    /// Whether text that clips (rendering modes 4 to 7) is reported as what a
    /// picture painted through it shows. With true, a text clip's invisible
    /// strings (mode 7) are held back; an image drawn while the clip is in
    /// force is not reported, and the held strings are reported instead as
    /// visible text (mode 0) in the image's mean colour under their glyph
    /// boxes, except those that repeat text already shown at the same place
    /// (which the image only paints over again: they go to
    /// didPaintShownTextAgain). Held strings nothing is painted through are
    /// reported as they were, invisible, when the clip ends. With false
    /// (the default) clip text is reported where it is shown, like any text,
    /// and images under it as images.
    virtual bool wantsTextClips() const { return false; }
    /// A string the page showed before at the same place is painted again,
    /// as a text clip an image shows through (see wantsTextClips): there is
    /// nothing new to read, but the text now lies over whatever was painted
    /// since it was shown. The top state is the clip's, visible (mode 0).
    virtual void didPaintShownTextAgain(QVPDFConentParser&, const std::u16string&, platform::Size) {
    }
};
