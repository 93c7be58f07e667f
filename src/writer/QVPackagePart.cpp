/*
 * Opens a package part as an XML writer that streams into a new zip entry, with the XML
 * declaration already written; a part the archive refuses throws rather than returning null.
 */
#include "writer/QVPackagePart.h"

#include "writer/QVZipArchive.h"
#include "writer/XMLFileWriter.h"

#include "platform/WriteFailure.h"

#include <stdexcept>

std::unique_ptr<XMLFileWriter> openPackagePart(QVZipArchive& archive, const std::string& part) {
    auto entry = archive.entryOutput(part);
    requirePackagePartAdded(archive, entry != nullptr, part);
    auto writer = XMLFileWriter::initWithOutput(part, std::move(entry));
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    return writer;
}

void requirePackagePartAdded(const QVZipArchive& archive, bool ok, const std::string& part) {
    if (ok)
        return;
    const std::string what = "Could not add " + part + " to the package";
    // Nonzero only after a failed file write, whose cause the error then names; other refusals get
    // the plain message.
    if (archive.writeErrno() != 0)
        throw platform::WriteFailedError(platform::WriteFailure::describe(what, archive.writeErrno()));
    throw std::runtime_error(what);
}
