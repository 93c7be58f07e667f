#pragma once
// The look a viewer gives a text or choice field from its value, for the
// widgets whose stored appearance is missing, draws nothing, or may be stale
// (the form's /NeedAppearances): content in the widget's box, drawn by the
// interpreter as an appearance stream is, so every output has the value.

#include "platform/pdf/PdfObject.h"

#include <optional>
#include <string>

class QVPDFFontCache;

/// A field entry of a widget, inherited from the field's ancestors through
/// /Parent (a loop in a damaged tree ends the search); a null object when
/// none has it.
platform::PdfObject QVPDF_FieldEntry(const platform::PdfObject& widget, const char* key);

/// Whether the widget belongs to a text field (/FT /Tx) or a choice field
/// (/FT /Ch), whose look is drawn from its value.
bool QVPDF_ShowsFieldValue(const platform::PdfObject& widget);

/// Whether an appearance stream shows anything of a value: text or an
/// XObject. An empty one (`/Tx BMC EMC`) or one of lines and fills only does not.
bool QVPDF_AppearanceShowsText(const platform::PdfObject& form);

struct QVPDFFieldLook {
    /// A form's dictionary: its /Resources hold the font the value is set in.
    platform::PdfObject dictionary;
    /// Content drawing the value in the form's box, (0, 0) to (width, height).
    std::string content;
    double width = 0, height = 0;
    /// The widget's /MK /R: 0, 90, 180 or 270 degrees counterclockwise, the
    /// box then turned so onto the widget's rectangle (its width runs along
    /// the rectangle's height at 90 and 270).
    int turn = 0;
};

/// The widget's value drawn as a viewer draws it: font and colour from /DA
/// (the font from the widget's, its field's or the form's /DR; size 0 fits
/// the box), aligned by /Q, 2 points in from the box's edges; one line
/// centred in the box's height, a multiline field's lines from the top,
/// wrapped at the box's width; a comb field's letters one a cell. A value
/// that font cannot set (letters outside its encoding, codes of several
/// bytes, a font /DR lacks or a damaged one) is set in Helvetica instead.
/// `width` and `height` are the widget's rectangle's. None when there is
/// nothing to draw (no value, a password, another kind of field) or the
/// field cannot be drawn soundly (no /DA, characters beyond the basic plane
/// or more than 254 different ones in a value its font cannot set, a turn
/// other than a quarter's multiple).
std::optional<QVPDFFieldLook> QVPDF_FieldLook(const platform::PdfObject& widget,
                                              const platform::PdfObject& acroForm, double width,
                                              double height, QVPDFFontCache* cache);
