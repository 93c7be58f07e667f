// The window converts with the real engine: a fixture added as from the
// command line, the convert button pressed, the row reads "Success!" and the
// workbook is on disk. Screenshots of the main states are saved in the build
// tree (build/screenshots) for a person to look at.

#include "TestSupport.h"

#include "QVAppDelegate.h"
#include "QVExcelSettings.h"
#include "QVImageButton.h"
#include "QVSettingsViewController.h"
#include "QVSourceFileListModel.h"

#include "app/QVPDFConverterManager.h"
#include "app/QVSandBoxUtilities.h"
#include "app/QVSourceFileItem.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>

// Each slot drives a real QVAppDelegate window against a fresh TestEnvironment made in init and
// dropped in cleanup, so files from one slot never reach the next; runs are awaited by polling the
// converter manager's isConverting for up to 60000 ms.
class EndToEndTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    // Screenshots go under the build tree given by CORVALA_BINARY_DIR at compile time, so a person
    // can look at them after the run; the folder is made on the first shot.
    QString shots = QStringLiteral(CORVALA_BINARY_DIR "/screenshots");

    // Saves the widget as it is rendered now as name.png; a failed save fails the test, but the
    // QVERIFY only returns from this helper, so the calling slot goes on.
    void shoot(QWidget* w, const QString& name) {
        QDir().mkpath(shots);
        QVERIFY(w->grab().save(shots + "/" + name + ".png"));
    }

private slots:
    // QTest runs init before and cleanup after every slot, so each slot starts from an empty
    // environment.
    void init() { env = std::make_unique<TestEnvironment>("e2e"); }
    void cleanup() { env.reset(); }

    void convertsAFixture() {
        const std::string out = env->dir + "/out";
        std::filesystem::create_directories(out);
        // The output folder is stored as the user's chosen location before the window is built, so
        // report.pdf is expected to become out/report.xlsx.
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(out);
        QVAppDelegate window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shoot(&window, "main-empty");

        QVSourceFileViewController& list = *window.sourceFileViewController();
        // Files are handed over as from the command line and the list fills after its check, hence
        // QTRY_COMPARE rather than an immediate compare.
        window.application_openFiles({env->pdf("report.pdf", 3), env->pdf("long.pdf", 40)});
        QTRY_COMPARE(list.ma_sourceItems().size(), size_t(2));
        QVSourceFileListModel* m = list.model();
        bool shotTaken = false;
        // What the converting file's panel and both rows' tips said on the way.
        QStringList toldWhileConverting;
        // lowest starts at 1 << 20 (1048576) so the first sampled height replaces it, and tallest
        // at 0; if every sample has the same height, both end equal, which the check after the run
        // requires.
        int lowest = 1 << 20, tallest = 0;
        // Runs on every model change but samples only a row that is converting and below 100%;
        // each sample adds three strings (the panel text and both tooltips), so the later check of
        // more than 40 strings needs at least 14 samples (14 × 3 = 42).
        connect(m, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& i) {
            const double p = m->data(i, QVSourceFileListModel::ProgressRole).toDouble();
            if (!m->data(i, QVSourceFileListModel::ConvertingRole).toBool() || p >= 100)
                return;
            toldWhileConverting << window.settingsViewController()->tf_previewInfo()->text()
                                << m->data(m->index(0), Qt::ToolTipRole).toString()
                                << m->data(m->index(1), Qt::ToolTipRole).toString();
            const int h = window.settingsViewController()->tf_previewInfo()->sizeHint().height();
            lowest = std::min(lowest, h);
            tallest = std::max(tallest, h);
            // One shot while the 40-page second row is between 20% and 85%, so the picture shows a
            // run part-way; shotTaken keeps it to one.
            if (!shotTaken && i.row() == 1 && p > 20 && p < 85) {
                shotTaken = true;
                shoot(&window, "main-converting");
            }
        });
        // The click starts the run; the wait after it ends when neither file is converting any
        // more.
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        // A file that converts or waits has not failed, and the panel does
        // not grow by a failure line meanwhile.
        QVERIFY(toldWhileConverting.size() > 40);
        for (const QString& told : toldWhileConverting)
            QVERIFY2(!told.contains("Failed"), qPrintable(told));
        // Equal extremes mean the panel's preferred height never changed while converting, so no
        // extra line came and went.
        QCOMPARE(tallest, lowest);
        for (int row = 0; row < 2; ++row) {
            const QString status =
                m->data(m->index(row), QVSourceFileListModel::StatusRole).toString();
            QVERIFY2(status.endsWith("Success!"), qPrintable(status));
        }
        const std::string xlsx = out + "/report.xlsx";
        // The first item records its output as out plus the source's base name with .xlsx.
        QCOMPARE(*list.ma_sourceItems()[0]->outputPath(), xlsx);
        QFile f(QString::fromStdString(xlsx));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An xlsx workbook is a zip package, so its bytes open with the zip local header
        // "PK\x03\x04"; the package must also name a third worksheet part, and report.pdf was made
        // with 3 pages.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QVERIFY(bytes.contains("xl/worksheets/sheet3.xml"));
        shoot(&window, "main-done");

        // The sheets, for the eye.
        window.sourceFileViewController()->selectTableRowWithItem(list.ma_sourceItems()[0]);
        // Opens the more-settings sheet for the selected first row and closes it through the Excel
        // settings' done action once it has been shot.
        window.settingsViewController()->moreSettingsAction();
        QDialog* sheet = window.settingsViewController()->panel_moreSettings();
        QTRY_VERIFY(sheet->isVisible());
        shoot(sheet, "settings-sheet");
        window.settingsViewController()->settings_Excel()->buttonDoneAction();
        // locked.pdf needs its user password; "nope" is refused, so the sheet stays up for its
        // shot, and cancelling lets the check end before the window goes out of scope.
        list.addFilesToCheckQueue(
            {env->pdf("locked.pdf", 1, fixtures::Encryption{"user", "owner", true})});
        QTRY_VERIFY(list.win_inputPassword()->isVisible());
        QTest::keyClicks(list.tf_inputPassword_inputPassowrd(), "nope");
        list.finishInputPassword();
        shoot(list.win_inputPassword(), "password-sheet");
        list.cancelInputPassword();
        QTRY_VERIFY(!list.isChecking());
    }

    // Pages without text (a scan) convert, and the window says so once the
    // file is done, as the command line warns of each page.
    void scannedPagesAreToldAfterTheConversion() {
        const std::string out = env->dir + "/out";
        std::filesystem::create_directories(out);
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(out);
        // scan.pdf gets one text page and two pages that only fill a grey rectangle ("0.5 g ... re
        // f"), so 2 of its 3 pages carry no text.
        fixtures::PdfBuilder b;
        b.addTextPage({{72, 700, 12, "Words"}});
        for (int i = 0; i < 2; ++i) {
            fixtures::PageSpec picture;
            picture.content = "0.5 g 72 72 400 600 re f";
            b.addPage(picture);
        }
        const QString scan = QString::fromStdString(b.writeTo(env->dir + "/scan.pdf"));
        QVAppDelegate window;
        window.show();
        QVSourceFileViewController& list = *window.sourceFileViewController();
        // scan.pdf becomes row 0 and words.pdf row 1; the later checks go by these rows.
        window.application_openFiles({scan, env->pdf("words.pdf", 2)});
        QTRY_COMPARE(list.ma_sourceItems().size(), size_t(2));
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        QVSourceFileListModel* m = list.model();
        QVERIFY(m->data(m->index(0), QVSourceFileListModel::StatusRole)
                    .toString()
                    .endsWith("Success!"));
        // The count in the note is the two picture pages; the same line is expected at the end of
        // the tooltip and of the preview panel.
        const QString told = "Success — 2 pages had no text (scanned images?)";
        const QString tip = m->data(m->index(0), Qt::ToolTipRole).toString();
        QVERIFY2(tip.endsWith("\n" + told), qPrintable(tip));
        const QString info = m->data(m->index(0), QVSourceFileListModel::InfoRole).toString();
        // The info line starts with the page count, 3 here, and ends with the textless-page count,
        // 2.
        QVERIFY2(info.startsWith("3 Pages, ") && info.endsWith(" — no text on 2 pages"),
                 qPrintable(info));
        // Selecting the row is what fills the preview panel with that row's text.
        list.selectTableRowWithItem(list.ma_sourceItems()[0]);
        const QString panel = window.settingsViewController()->tf_previewInfo()->text();
        QVERIFY2(panel.endsWith("\n" + told), qPrintable(panel));
        // The file with text on every page says nothing more.
        QVERIFY(!m->data(m->index(1), Qt::ToolTipRole).toString().contains("no text"));
        QVERIFY(
            !m->data(m->index(1), QVSourceFileListModel::InfoRole).toString().contains("no text"));
        // A new run starts the file over: nothing is told while it converts.
        bool toldEarly = false;
        // Marks toldEarly if row 0's tooltip mentions "no text" while it converts below 100%, so
        // the note from the first run must be cleared when the second run starts and come back
        // only at its end.
        connect(m, &QAbstractItemModel::dataChanged, this, [&] {
            if (m->data(m->index(0), QVSourceFileListModel::ConvertingRole).toBool() &&
                m->data(m->index(0), QVSourceFileListModel::ProgressRole).toDouble() < 100 &&
                m->data(m->index(0), Qt::ToolTipRole).toString().contains("no text"))
                toldEarly = true;
        });
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        QVERIFY(!toldEarly);
        QVERIFY(m->data(m->index(0), Qt::ToolTipRole).toString().endsWith(told));
    }

    // What a page left out (beyond its text) is told with the file's outcome,
    // one line each, as the command line prints each warning; a new run
    // starts the file over.
    void pageWarningsAreToldAfterTheConversion() {
        const std::string out = env->dir + "/out";
        std::filesystem::create_directories(out);
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(out);
        QVAppDelegate window;
        window.show();
        QVSourceFileViewController& list = *window.sourceFileViewController();
        window.application_openFiles({env->pdf("words.pdf", 1)});
        QTRY_COMPARE(list.ma_sourceItems().size(), size_t(1));
        QVSourceFileListModel* m = list.model();
        // The warning is handed to the window directly, so no page with a real image of that size
        // is needed.
        const std::string lost = "page 1: a 20000 × 20000 image is left out: too large";
        bool told = false;
        // On the first change where row 0 is converting, the window's warning handler is called as
        // the driver would, for page index 1; told keeps it to one call.
        connect(m, &QAbstractItemModel::dataChanged, this, [&] {
            // The driver's warning arrives while the file converts.
            if (!told && m->data(m->index(0), QVSourceFileListModel::ConvertingRole).toBool()) {
                told = true;
                window.didConversionConvertPDFPageIndexWarning(window.converterManager(),
                                                               list.ma_sourceItems()[0], 1, lost);
            }
        });
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        QVERIFY(told);
        const QString tip = m->data(m->index(0), Qt::ToolTipRole).toString();
        // The warning ends the tooltip after the "Success — " prefix, on its own line.
        QVERIFY2(tip.endsWith("\nSuccess — " + QString::fromStdString(lost)), qPrintable(tip));
        // Removes every connection from m to this test, so the second run gets no injected warning
        // and its tooltip must no longer mention what was left out.
        disconnect(m, nullptr, this, nullptr);
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        QVERIFY(!m->data(m->index(0), Qt::ToolTipRole).toString().contains("left out"));
    }

    // Glyphs whose font says not what they are: the file converts, and the
    // window tells how many had their text left out, as it tells pages
    // without text (the page of such glyphs alone is no scanned image).
    void glyphsWithoutUnicodeAreToldAfterTheConversion() {
        const std::string out = env->dir + "/out";
        std::filesystem::create_directories(out);
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(out);
        fixtures::PdfBuilder b;
        b.addTextPage({{72, 700, 12, "Words"}});
        fixtures::PageSpec unmapped;
        // The page shows four one-byte codes, 01 02 03 01, through font C, whose Differences give
        // codes 1 to 3 glyph names and which has no ToUnicode entry; the messages expect all four
        // shown glyphs to be counted.
        unmapped.content = "BT /C 10 Tf 72 700 Td <01020301> Tj ET";
        unmapped.resources =
            "<< /Font << /C << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Cambria /FirstChar 1 "
            "/LastChar 3 /Widths [500 500 500] /Encoding << /Differences [1 /g18 /g152 /g135] >> "
            ">> >> >>";
        b.addPage(unmapped);
        const QString review = QString::fromStdString(b.writeTo(env->dir + "/review.pdf"));
        QVAppDelegate window;
        window.show();
        QVSourceFileViewController& list = *window.sourceFileViewController();
        window.application_openFiles({review});
        QTRY_COMPARE(list.ma_sourceItems().size(), size_t(1));
        QTest::mouseClick(window.btn_convert(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.converterManager().isConverting(), 60000);
        QVSourceFileListModel* m = list.model();
        QVERIFY(m->data(m->index(0), QVSourceFileListModel::StatusRole)
                    .toString()
                    .endsWith("Success!"));
        const QString told = "Success — 4 glyphs had no Unicode mapping; their text is left out";
        const QString tip = m->data(m->index(0), Qt::ToolTipRole).toString();
        QVERIFY2(tip.endsWith("\n" + told), qPrintable(tip));
        const QString info = m->data(m->index(0), QVSourceFileListModel::InfoRole).toString();
        // The glyph count must be told and "no text" must not be, so the second page is not
        // counted as a textless page.
        QVERIFY2(info.endsWith(" — 4 glyphs without Unicode") && !info.contains("no text"),
                 qPrintable(info));
        list.selectTableRowWithItem(list.ma_sourceItems()[0]);
        const QString panel = window.settingsViewController()->tf_previewInfo()->text();
        QVERIFY2(panel.endsWith("\n" + told), qPrintable(panel));
    }

    // However a run ends (a file canceled, the window closed during a run),
    // nothing stays in the temporary folder, and no reserved name stays
    // empty in the output folder.
    void nothingStaysBehind() {
        const std::string out = env->dir + "/out";
        const std::string tmp = env->dir + "/tmp";
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(tmp);
        // Puts TMPDIR back, or unsets it if it was unset, when the slot returns, including the
        // early return of a failing check.
        struct RestoreTmpdir {
            QByteArray old = qgetenv("TMPDIR");
            ~RestoreTmpdir() { old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", old); }
        } restore;
        // TMPDIR points into the test folder so the end check can list every scratch entry the run
        // left there.
        qputenv("TMPDIR", QByteArray::fromStdString(tmp));
        QVSandBoxUtilities::SaveUserSelectedOutputURLBookmark(out);
        auto window = std::make_unique<QVAppDelegate>();
        window->show();
        QVSourceFileViewController& list = *window->sourceFileViewController();
        // b and c have 1500 pages each, so each converts long enough to be interrupted once its
        // progress passes 1%.
        window->application_openFiles(
            {env->pdf("a.pdf", 3), env->pdf("b.pdf", 1500), env->pdf("c.pdf", 1500)});
        QTRY_COMPARE(list.ma_sourceItems().size(), size_t(3));
        QVSourceFileListModel* m = list.model();
        auto status = [m](int row) {
            return m->data(m->index(row), QVSourceFileListModel::StatusRole).toString();
        };

        // The first run: b is canceled as it starts converting.
        bool canceled = false;
        // The connection is kept so that only this handler is removed after the first run; calling
        // startOrStopConversion while a run is going stops it.
        auto once = connect(m, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& i) {
            if (!canceled && i.row() == 1 &&
                m->data(i, QVSourceFileListModel::ProgressRole).toDouble() > 1) {
                canceled = true;
                window->startOrStopConversion();
            }
        });
        window->startOrStopConversion();
        QTRY_VERIFY_WITH_TIMEOUT(!window->converterManager().isConverting(), 60000);
        disconnect(once);
        // a converted, b was canceled, and c never started, so it still reads Ready!.
        QVERIFY(status(0).endsWith("Success!"));
        QVERIFY2(status(1).endsWith("Canceled"), qPrintable(status(1)));
        QVERIFY(status(2).endsWith("Ready!"));

        // The second run: the window is closed while b converts.
        bool closed = false;
        // The close is queued, so it runs after this handler returns rather than inside the
        // model's signal.
        connect(m, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& i) {
            if (!closed && i.row() == 1 &&
                m->data(i, QVSourceFileListModel::ProgressRole).toDouble() > 1) {
                closed = true;
                QMetaObject::invokeMethod(window.get(), &QWidget::close, Qt::QueuedConnection);
            }
        });
        // Closing during a run shows the message box named "quitConfirmation"; clicking its button
        // starting with "Cancel Conversion" must end in exactly one quitRequested.
        QSignalSpy quits(window.get(), &QVAppDelegate::quitRequested);
        window->startOrStopConversion();
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = window->findChild<QMessageBox*>("quitConfirmation")) && box->isVisible(), 60000);
        for (QAbstractButton* b : box->buttons())
            if (b->text().startsWith("Cancel Conversion"))
                b->click();
        QTRY_COMPARE(quits.count(), 1);
        // The window is destroyed before the checks, so whatever it does on the way out has
        // happened.
        window.reset();

        // Any entry left under tmp, at any depth, fails the slot and is listed in the message.
        QStringList left;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp))
            left << QString::fromStdString(e.path().string());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        QStringList outputs;
        // Each entry in out must be a visible regular file with bytes: no hidden name it was
        // written under, no empty reserved placeholder, no folder.
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            const QString name = QString::fromStdString(e.path().filename().string());
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
            QVERIFY2(e.is_regular_file() && e.file_size() > 0, qPrintable(name));
            outputs << name;
        }
        outputs.sort();
        // a.xlsx comes from the first run and "a 2.xlsx" from the second, since a.xlsx already
        // existed; b was stopped both times and c never converted.
        QCOMPARE(outputs, (QStringList{"a 2.xlsx", "a.xlsx"}));
    }
};

// Hands a fresh test object to the caller, who owns it.
std::unique_ptr<QObject> makeEndToEndTest() {
    return std::make_unique<EndToEndTest>();
}

#include "EndToEndTest.moc"
