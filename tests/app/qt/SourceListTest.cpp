// The source list: adding through the open dialog and drops, the check with
// its password and unsupported-file sheets, batches that arrive while a
// sheet is up, row moves and removal.

#include "TestSupport.h"

#include "QVSourceFileListModel.h"
#include "QVSourceFileViewController.h"

#include "app/QVSourceFileItem.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <fstream>

// Each slot gets a new TestEnvironment and a shown QVSourceFileViewController that uses the
// environment's chooser in place of a real open dialog.
class SourceListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    // Reset before env in cleanup, so the list goes before the environment whose chooser it was
    // given.
    std::unique_ptr<QVSourceFileViewController> list;

    // Makes each named PDF in the environment folder and queues them for the check as one batch,
    // in the given order.
    void addPlain(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names)
            paths << env->pdf(n.toStdString());
        list->addFilesToCheckQueue(paths);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>("list");
        list = std::make_unique<QVSourceFileViewController>();
        // The chooser's files list stands for what the dialog returns; an empty list acts as a
        // cancelled dialog.
        list->setFileChooser(env->chooser);
        list->resize(640, 400);
        list->show();
    }
    void cleanup() {
        list.reset();
        env.reset();
    }

    void addsThroughTheOpenDialog() {
        env->chooser->files = {env->pdf("a.pdf"), env->pdf("b.pdf")};
        list->sourceFileBrowse();
        // Files are listed only once the check has passed them, hence the polling compare.
        QTRY_COMPARE(listedNames(*list), (QStringList{"a.pdf", "b.pdf"}));
        QVERIFY(list->nv_emptyMsg()->isHidden());
        // Cancelling the dialog changes nothing.
        env->chooser->files.clear();
        list->sourceFileBrowse();
        // With no change to poll for, a fixed 600 ms wait gives a late addition time to show
        // before the list is compared.
        QTest::qWait(600);
        QCOMPARE(listedNames(*list), (QStringList{"a.pdf", "b.pdf"}));
    }

    void dropsFileUrlsBetweenRows() {
        addPlain({"a.pdf", "b.pdf", "c.pdf"});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(env->pdf("x.pdf")), QUrl::fromLocalFile(env->pdf("y.pdf"))});
        QVERIFY(mime.hasFormat("text/uri-list"));
        QVSourceFileListModel* m = list->model();
        // Onto a row is refused; between rows 1 and 2 is taken.
        QVERIFY(!m->canDropMimeData(&mime, Qt::CopyAction, -1, -1, m->index(1)));
        QVERIFY(m->dropMimeData(&mime, Qt::CopyAction, 1, 0, {}));
        QCOMPARE(listedNames(*list), (QStringList{"a.pdf", "x.pdf", "y.pdf", "b.pdf", "c.pdf"}));
        // A dropped folder is turned away by the check.
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(env->dir))});
        // The model takes the folder's URL, but the check turns it away with the unsupported
        // sheet; discarding leaves the five files already listed.
        QVERIFY(m->dropMimeData(&folder, Qt::CopyAction, 0, 0, {}));
        QTRY_VERIFY(list->win_unsupported()->isVisible());
        list->discardUnsupportedFile();
        QTRY_VERIFY(!list->isChecking());
        QCOMPARE(list->ma_sourceItems().size(), size_t(5));
    }

    // Each row gives the file count, the rows moved, the drop row and the expected order; for
    // "first row above the fourth", taking 0 from 0 1 2 3 leaves 1 2 3 and the drop row 3 becomes
    // 2, giving 1 2 0 3.
    void movesRowsKeepingTheGap_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<QString>("order");
        QTest::newRow("two rows to the top") << 5 << QList<int>{1, 3} << 0 << "1 3 0 2 4";
        // The moved row above the gap reduces the insertion index.
        QTest::newRow("first row above the fourth") << 4 << QList<int>{0} << 3 << "1 2 0 3";
        QTest::newRow("to the end") << 4 << QList<int>{1} << 4 << "0 2 3 1";
        QTest::newRow("rows around the gap") << 5 << QList<int>{0, 4} << 2 << "1 0 4 2 3";
        QTest::newRow("into its own gap") << 3 << QList<int>{1} << 1 << "0 1 2";
    }
    void movesRowsKeepingTheGap() {
        QFETCH(int, count);
        QFETCH(QList<int>, rows);
        QFETCH(int, dropRow);
        QFETCH(QString, order);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QString::number(i) + ".pdf";
        addPlain(names);
        QVSourceFileListModel* m = list->model();
        QModelIndexList indexes;
        for (int r : rows)
            indexes << m->index(r);
        // The model's own mime data for the chosen rows is dropped back as a move; chopped(4)
        // strips ".pdf" so the names compare as bare numbers.
        std::unique_ptr<QMimeData> mime(m->mimeData(indexes));
        m->dropMimeData(mime.get(), Qt::MoveAction, dropRow, 0, {});
        QStringList got;
        for (const QString& n : listedNames(*list))
            got << n.chopped(4);
        QCOMPARE(got.join(' '), order);
        // The moved rows are the selection, in their new place.
        QCOMPARE(static_cast<int>(list->selectedItems().size()), static_cast<int>(rows.size()));
    }

    // locked.pdf, a text file named notes.pdf and plain.pdf arrive in one batch; the password
    // sheet comes first and nothing is listed while it is up.
    void asksForPasswordsAndTurnsAwayNonPdfs() {
        const QString locked = env->pdf("locked.pdf", 1, fixtures::Encryption{"user", "owner", true});
        const QString text = env->path("notes.pdf");
        std::ofstream(text.toStdString()) << "not a pdf";
        const QString plain = env->pdf("plain.pdf");
        list->addFilesToCheckQueue({locked, text, plain});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        QVERIFY(list->ma_sourceItems().empty());

        // A wrong password keeps the sheet up with its message; one more keystroke hides the
        // message again.
        QLineEdit* field = list->tf_inputPassword_inputPassowrd();
        QTest::keyClicks(field, "wrong");
        list->finishInputPassword();
        QVERIFY(list->win_inputPassword()->isVisible());
        QVERIFY(list->tf_inputPassword_passwordInfo()->isVisibleTo(list->win_inputPassword()));
        // A plainly wrong password is called wrong, not a printing matter.
        QVERIFY2(list->tf_inputPassword_passwordInfo()->text().contains(
                     "The password is not correct.") &&
                     !list->tf_inputPassword_passwordInfo()->text().contains("print"),
                 qPrintable(list->tf_inputPassword_passwordInfo()->text()));
        // Typing again hides the message.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!list->tf_inputPassword_passwordInfo()->isVisibleTo(list->win_inputPassword()));
        field->clear();
        QTest::keyClicks(field, "user");
        list->finishInputPassword();
        QTRY_VERIFY(list->win_unsupported()->isVisible());
        QVERIFY(!list->win_inputPassword()->isVisible());
        // Opening the unsupported file goes through the environment's workspace, which records the
        // path, and the sheet stays up until the file is discarded.
        list->openCheckSourceItem();
        QCOMPARE(env->workspace->opened, QStringList{text});
        QVERIFY(list->win_unsupported()->isVisible());
        list->discardUnsupportedFile();
        QTRY_COMPARE(listedNames(*list), (QStringList{"locked.pdf", "plain.pdf"}));
        // The accepted user password stays with the item.
        QCOMPARE(list->ma_sourceItems()[0]->sourcePassword().value_or(""), std::string("user"));
    }

    void theUnsupportedFileSheetSaysWhy() {
        // A one-page file encrypted for certificates: no password opens it.
        const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
        const QString certificates = env->path("certificates.pdf");
        std::ofstream(certificates.toStdString(), std::ios::binary) << fixtures::rawPdf(
            {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
             {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
             {3, page},
             {4, "<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 >>"}},
            1, "/Encrypt 4 0 R");
        const QString text = env->path("notes.pdf");
        std::ofstream(text.toStdString()) << "not a pdf";
        list->addFilesToCheckQueue({certificates, text});
        QTRY_VERIFY(list->win_unsupported()->isVisible());
        QVERIFY2(list->tf_unsupported_reason()->text().contains(
                     "encrypted for certificates (Adobe.PubSec), which is not supported"),
                 qPrintable(list->tf_unsupported_reason()->text()));
        list->discardUnsupportedFile();
        QTRY_VERIFY(list->win_unsupported()->isVisible());
        QVERIFY2(list->tf_unsupported_reason()->text().startsWith(
                     "This file is not a PDF document that can be converted."),
                 qPrintable(list->tf_unsupported_reason()->text()));
        list->discardUnsupportedFile();
        QTRY_VERIFY(!list->isChecking());
        QVERIFY(list->ma_sourceItems().empty());
    }

    // Unlike locked.pdf, made with the last field true, this file is made with it false, and the
    // user password alone does not get it listed.
    void printingRestrictionNeedsTheOwnerPassword() {
        const QString noPrint = env->pdf("noprint.pdf", 1, fixtures::Encryption{"user", "owner", false});
        list->addFilesToCheckQueue({noPrint});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        // The user password opens it but printing stays forbidden: the sheet
        // says so, rather than calling the password wrong.
        QTest::keyClicks(list->tf_inputPassword_inputPassowrd(), "user");
        list->finishInputPassword();
        QVERIFY(list->win_inputPassword()->isVisible());
        QVERIFY(list->tf_inputPassword_passwordInfo()->isVisibleTo(list->win_inputPassword()));
        QVERIFY2(list->tf_inputPassword_passwordInfo()->text().contains(
                     "This password opens the file, but its printing is restricted"),
                 qPrintable(list->tf_inputPassword_passwordInfo()->text()));
        // A wrong password after the restriction message is called incorrect; only the owner
        // password lists the file.
        list->tf_inputPassword_inputPassowrd()->setText("guess");
        list->finishInputPassword();
        QVERIFY(list->tf_inputPassword_passwordInfo()->text().contains("not correct"));
        list->tf_inputPassword_inputPassowrd()->setText("owner");
        list->finishInputPassword();
        QTRY_COMPARE(listedNames(*list), QStringList{"noprint.pdf"});

        // A file that opens without a password but may not be printed: a
        // password that does not lift the restriction says just that.
        const QString open =
            env->pdf("openNoPrint.pdf", 1, fixtures::Encryption{"", "owner", false});
        // This file has an empty user password, yet the sheet still comes up; a wrong password is
        // told that it does not lift the restriction rather than that it is incorrect.
        list->addFilesToCheckQueue({open});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        list->tf_inputPassword_inputPassowrd()->setText("guess");
        list->finishInputPassword();
        QVERIFY2(list->tf_inputPassword_passwordInfo()->text().contains(
                     "This password does not lift the printing restriction"),
                 qPrintable(list->tf_inputPassword_passwordInfo()->text()));
        list->tf_inputPassword_inputPassowrd()->setText("owner");
        list->finishInputPassword();
        QTRY_COMPARE(listedNames(*list), (QStringList{"noprint.pdf", "openNoPrint.pdf"}));
    }

    // The field has the focus as soon as the sheet shows, and Return acts as OK.
    void typingGoesToThePasswordFieldAndAWrongTryIsReplaced() {
        const QString locked =
            env->pdf("locked.pdf", 1, fixtures::Encryption{"user", "owner", true});
        list->addFilesToCheckQueue({locked});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        QLineEdit* field = list->tf_inputPassword_inputPassowrd();
        // Keys typed at once, with no click, land in the field; Return is OK.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(QApplication::focusWidget(), "wrong");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(list->win_inputPassword()->isVisible());
        QVERIFY(list->tf_inputPassword_passwordInfo()->isVisibleTo(list->win_inputPassword()));
        // The refused text is selected, so the next try replaces it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        // After a refusal the typed text is selected, so "again" replaces "wrong", and then "user"
        // replaces "again", leaving exactly "user".
        QCOMPARE(field->selectedText(), QStringLiteral("wrong"));
        // OK clicked with the mouse leaves the focus in the field too.
        QTest::keyClicks(QApplication::focusWidget(), "again");
        // OK is taken from the first button box found in the sheet, to check that a mouse click
        // also keeps the focus in the field.
        QPushButton* ok =
            list->win_inputPassword()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(list->win_inputPassword()->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QCOMPARE(field->selectedText(), QStringLiteral("again"));
        QTest::keyClicks(QApplication::focusWidget(), "user");
        QCOMPARE(field->text(), QStringLiteral("user"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(listedNames(*list), QStringList{"locked.pdf"});
        QCOMPARE(list->ma_sourceItems()[0]->sourcePassword().value_or(""), std::string("user"));

        // The next file's sheet starts again with the focus in an empty field.
        list->addFilesToCheckQueue(
            {env->pdf("again.pdf", 1, fixtures::Encryption{"user", "owner", true})});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QCOMPARE(field->text(), QString());
        list->cancelInputPassword();
        QTRY_VERIFY(!list->isChecking());
    }

    // Cancelling the password drops locked.pdf alone; a.pdf and b.pdf around it are listed in
    // order.
    void cancellingDropsOnlyThatFile() {
        const QString locked = env->pdf("locked.pdf", 1, fixtures::Encryption{"user", "owner", true});
        list->addFilesToCheckQueue({env->pdf("a.pdf"), locked, env->pdf("b.pdf")});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        list->cancelInputPassword();
        QTRY_COMPARE(listedNames(*list), (QStringList{"a.pdf", "b.pdf"}));
    }

    // While the sheet for locked.pdf is up, two more batches arrive; afterwards c.pdf, dropped at
    // row 0, is first, and the rest follow in arrival order after first.pdf: locked.pdf, a.pdf,
    // b.pdf.
    void batchesWaitTheirTurn() {
        const QString locked = env->pdf("locked.pdf", 1, fixtures::Encryption{"user", "owner", true});
        addPlain({"first.pdf"});
        list->addFilesToCheckQueue({locked, env->pdf("a.pdf")});
        QTRY_VERIFY(list->win_inputPassword()->isVisible());
        // Two more batches while the sheet is up: a handed-over file and a drop.
        list->addFilesToCheckQueue({env->pdf("b.pdf")});
        list->addDroppedFilesToCheckQueue({env->pdf("c.pdf")}, 0);
        list->tf_inputPassword_inputPassowrd()->setText("user");
        list->finishInputPassword();
        QTRY_VERIFY(!list->isChecking());
        QCOMPARE(listedNames(*list), (QStringList{"c.pdf", "first.pdf", "locked.pdf", "a.pdf", "b.pdf"}));
    }

    // Removing the last selected row selects the new last row, 3; removing row 0 keeps the
    // selection at row 2, which now holds 3.pdf; removing all clears the selection and shows the
    // empty message.
    void removalKeepsTheSelectedRowIndex() {
        addPlain({"0.pdf", "1.pdf", "2.pdf", "3.pdf", "4.pdf"});
        list->selectTableRowWithItem(list->ma_sourceItems()[4]);
        list->sourceFileRemoveItemFromQueue();
        QCOMPARE(list->selectedItem(), list->ma_sourceItems()[3]);
        list->selectTableRowWithItem(list->ma_sourceItems()[2]);
        list->removeItemsFromTable({list->ma_sourceItems()[0]});
        // Same row, now the next item.
        QCOMPARE(listedNames(*list), (QStringList{"1.pdf", "2.pdf", "3.pdf"}));
        QCOMPARE(list->selectedItem(), list->ma_sourceItems()[2]);
        list->sourceFileRemoveAllFromQueue();
        QVERIFY(!list->selectedItem());
        QVERIFY(!list->nv_emptyMsg()->isHidden());
    }
};

// Hands a fresh test object to the caller, who owns it.
std::unique_ptr<QObject> makeSourceListTest() { return std::make_unique<SourceListTest>(); }

#include "SourceListTest.moc"
