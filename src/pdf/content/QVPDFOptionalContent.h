#pragma once
// Optional content (layers): whether content an /OC entry names is shown in
// the document's default configuration, as a viewer opens and prints it.

#include "platform/pdf/PdfObject.h"

/// Whether content tagged with `oc` (an optional content group, /OCG, or a
/// membership dictionary, /OCMD: its /VE expression, else its /OCGs by its
/// /P policy) is shown under `ocProperties` (the catalog's /OCProperties):
/// a group is off when the default configuration /D lists it in /OFF, or
/// its /BaseState is /OFF and its /ON does not list it. Anything else
/// (no /OC, a damaged entry, a group the configuration does not name) is shown.
bool QVPDF_OptionalContentShown(const platform::PdfObject& oc,
                                const platform::PdfObject& ocProperties);
