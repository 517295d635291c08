/*
 * Tests the image series dialog, in which a user browses folders, filters files by picture type,
 * previews the selected file and builds a list of chosen paths. The fixture gives each test a
 * fresh dialog and a temporary folder of pictures it writes. Tests select rows directly with the
 * Select helpers, then call the dialog's methods or emit its widgets' signals. Finally they read
 * back the chosen files, list texts, labels and preview image. Several tests check that the
 * preview follows the selection without an explicit call.
 */
#include "gif/image_series_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "qt_printers.h"

namespace rw::ui {
namespace {

// Returns the rows' texts in display order.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// Selects exactly the rows with these texts.
void Select(QListWidget* list, const QStringList& texts) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        if (texts.contains(list->item(i)->text())) {
            list->item(i)->setSelected(true);
        }
    }
}

// Selects rows by index after clearing; an empty set leaves nothing selected.
void SelectRows(QListWidget* list, const std::set<int>& rows) {
    list->clearSelection();
    for (int row : rows) {
        list->item(row)->setSelected(true);
    }
}

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One-pixel black and white squares: scaled without smoothing they stay
// black and white; smoothed they turn grey.
QImage Checkerboard(int width, int height) {
    // A pixel is white when x + y is odd and black otherwise, so neighbours always differ.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
        }
    }
    return image;
}

bool OnlyBlackAndWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Compares whole ARGB values, so any blended grey, even by one level, fails the check.
            if (c != 0xffffffff && c != 0xff000000) {
                return false;
            }
        }
    }
    return true;
}

class ImageSeriesDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The canonical path resolves links in the temporary folder's path, so expected paths
        // match the ones the dialog shows.
        folder_ = QDir(dir_.path()).canonicalPath();
    }

    QString file(const QString& name) const { return folder_ + "/" + name; }
    void save(const QString& name, const QImage& image) {
        ASSERT_TRUE(image.save(file(name))) << name.toStdString();
    }

    QTemporaryDir dir_;
    QString folder_;
    // A new dialog is built for each test, so state such as the chosen list does not carry over.
    ImageSeriesDialog dialog_;
};

TEST_F(ImageSeriesDialogTest, ControlsAsTheCallerFindsThem) {
    EXPECT_EQ(dialog_.windowTitle(), "Add an images series");
    EXPECT_EQ(dialog_.minimumSize(), dialog_.maximumSize()) << "fixed size";
    // The dialog's children are found by these object names, so renaming any of them breaks this
    // check.
    for (const char* name : {"DriveComboBox", "DirectoryListBox", "Label1", "FilterComboBox1",
                             "FileListBox1", "ImageEn1", "CheckBox15", "SpeedButton3",
                             "SpeedButton4", "ListBox1", "JvXPButton1", "JvXPButton2", "Timer1"}) {
        EXPECT_NE(dialog_.findChild<QObject*>(name), nullptr) << name;
    }
    EXPECT_EQ(dialog_.previewBox()->size(), QSize(200, 151));
    EXPECT_FALSE(dialog_.antialiasingCheck()->isChecked());
    EXPECT_EQ(dialog_.antialiasingCheck()->text(), "Antialiasing");
    EXPECT_EQ(dialog_.addToListButton()->toolTip(), "adds to list");
    EXPECT_EQ(dialog_.removeFromListButton()->toolTip(),
              "removes the selected item (items) from list");
    EXPECT_EQ(dialog_.fileList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog_.chosenList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog_.listButtonsTimer()->interval(), 500);
    dialog_.show();
    // The timer that updates the list buttons runs only while the dialog is visible.
    EXPECT_TRUE(dialog_.listButtonsTimer()->isActive());
    dialog_.hide();
    EXPECT_FALSE(dialog_.listButtonsTimer()->isActive()) << "runs only while the dialog shows";
    EXPECT_EQ(dialog_.okButton()->text(), "OK");
    EXPECT_EQ(dialog_.cancelButton()->text(), "Cancel");
}

TEST_F(ImageSeriesDialogTest, AddingTwiceAppendsTheSelectedFilesAgainInListOrder) {
    for (const char* name : {"c.png", "a.png", "b.bmp"}) {
        save(name, Filled(4, 4, Qt::red));
    }
    // A trailing "/" is not doubled in the entries.
    dialog_.setFolder(folder_ + "/");
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), folder_);
    // Selecting c.png and a.png adds them in list order (a, c), not in the order named.
    Select(dialog_.fileList(), {"c.png", "a.png"});
    dialog_.addSelectedFiles();
    dialog_.addSelectedFiles();
    EXPECT_EQ(dialog_.chosenFiles(),
              QStringList({file("a.png"), file("c.png"), file("a.png"), file("c.png")}));
    EXPECT_EQ(Texts(dialog_.chosenList()), dialog_.chosenFiles());
}

TEST(ImageSeriesDialogPaths, FolderAndFileJoinWithOneSlash) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/", "/a.png"},
        {"/home/pics", "/home/pics/a.png"},
        {"/home/pics/", "/home/pics/a.png"},
    };
    for (const auto& c : cases) {
        // A folder that already ends in "/", including the root, gets no second slash.
        EXPECT_EQ(ImageSeriesDialog::JoinFolderAndFile(c.folder, "a.png"), c.expected) << c.folder;
    }
}

TEST_F(ImageSeriesDialogTest, RemovesTheSelectedEntriesOnly) {
    save("a.png", Filled(4, 4, Qt::red));
    save("b.png", Filled(4, 4, Qt::red));
    dialog_.setFolder(folder_);
    for (const char* name : {"a.png", "b.png", "a.png", "b.png", "a.png"}) {
        Select(dialog_.fileList(), {name});
        dialog_.addSelectedFiles();
    }
    // Chosen entries are a, b, a, b, a. Removing rows 0, 2 and 3 leaves rows 1 and 4: b and a.
    SelectRows(dialog_.chosenList(), {0, 2, 3});
    dialog_.removeSelectedEntries();
    EXPECT_EQ(dialog_.chosenFiles(), QStringList({file("b.png"), file("a.png")}));
    // With nothing selected, removing changes nothing.
    dialog_.removeSelectedEntries();  // nothing selected any more
    EXPECT_EQ(dialog_.chosenFiles().size(), 2);
}

TEST_F(ImageSeriesDialogTest, TimerEnablesTheListButtonsByTheirSelections) {
    save("a.png", Filled(4, 4, Qt::red));
    dialog_.setFolder(folder_);
    Select(dialog_.fileList(), {"a.png"});
    dialog_.addSelectedFiles();
    const struct {
        bool fileSelected;
        bool entrySelected;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSelected << " " << c.entrySelected);
        Select(dialog_.fileList(), c.fileSelected ? QStringList{"a.png"} : QStringList{});
        SelectRows(dialog_.chosenList(), c.entrySelected ? std::set<int>{0} : std::set<int>{});
        // Calls the timer's handler directly instead of waiting 500 ms.
        dialog_.onListButtonsTick();
        EXPECT_EQ(dialog_.addToListButton()->isEnabled(), c.fileSelected);
        EXPECT_EQ(dialog_.removeFromListButton()->isEnabled(), c.entrySelected);
    }
}

TEST_F(ImageSeriesDialogTest, PreviewShowsSmallPicturesUnscaledAndFitsLargerOnes) {
    // The preview box is 200 x 151, so this picture fits exactly and must be shown pixel for
    // pixel.
    const QImage exact = Checkerboard(200, 151);
    save("a200x151.png", exact);
    save("b201x100.png", Filled(201, 100, Qt::blue));
    save("c640x480.bmp", Checkerboard(640, 480));
    save("d100x400.png", Filled(100, 400, Qt::blue));
    dialog_.setFolder(folder_);
    const struct {
        const char* file;
        QSize shown;
    } cases[] = {
        {"a200x151.png", {200, 151}},
        {"b201x100.png", {200, 100}},
        {"c640x480.bmp", {200, 150}},
        {"d100x400.png", {38, 151}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Select(dialog_.fileList(), {c.file});
        dialog_.previewSelectedFile();
        EXPECT_EQ(dialog_.previewImage().size(), c.shown);
    }
    Select(dialog_.fileList(), {"a200x151.png"});
    // Selecting a row is enough to refresh the preview; no explicit preview call is made here.
    EXPECT_EQ(dialog_.previewImage().convertToFormat(QImage::Format_RGB32), exact);

    // The fitted checkerboard: plain pixels without antialiasing, smoothed with it.
    Select(dialog_.fileList(), {"c640x480.bmp"});
    EXPECT_TRUE(OnlyBlackAndWhite(dialog_.previewImage()));
    // The Antialiasing box switches to smooth scaling, which blends the fitted checkerboard into
    // greys. Clicking again brings back plain pixels.
    dialog_.antialiasingCheck()->click();
    EXPECT_EQ(dialog_.previewImage().size(), QSize(200, 150));
    EXPECT_FALSE(OnlyBlackAndWhite(dialog_.previewImage()));
    dialog_.antialiasingCheck()->click();
    EXPECT_TRUE(OnlyBlackAndWhite(dialog_.previewImage()));
}

TEST_F(ImageSeriesDialogTest, PreviewTakesTheLastSelectedFileAndSkipsWhatItCannotRead) {
    save("a.png", Filled(10, 10, Qt::red));
    save("b.png", Filled(20, 10, Qt::red));
    save("c.png", Filled(30, 10, Qt::red));
    QFile damaged(file("d.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    dialog_.setFolder(folder_);

    dialog_.fileList()->clearSelection();
    dialog_.previewSelectedFile();
    // With no selection, the preview falls back to the first file in the list (a.png, 10 wide).
    EXPECT_EQ(dialog_.previewImage().width(), 10) << "none selected: the first file";
    Select(dialog_.fileList(), {"c.png", "b.png"});
    // Select sets b.png before c.png, so c.png (30 wide) is the last selected and is shown.
    EXPECT_EQ(dialog_.previewImage().width(), 30);

    Select(dialog_.fileList(), {"d.png"});
    // A file that cannot be decoded leaves a null preview instead of the previous picture.
    EXPECT_TRUE(dialog_.previewImage().isNull());
    Select(dialog_.fileList(), {"b.png"});
    ASSERT_FALSE(dialog_.previewImage().isNull());
    ASSERT_TRUE(QFile::remove(file("b.png")));
    dialog_.previewSelectedFile();
    // A file deleted after it was listed also gives a null preview when previewed again.
    EXPECT_TRUE(dialog_.previewImage().isNull());
}

TEST_F(ImageSeriesDialogTest, FilterChoosesTheListedFilesWithHiddenOnes) {
    for (const char* name : {"a.png", "B.PNG", "c.gif", "d.jpeg", ".e.png", "f.txt", "g.emf"}) {
        // Only names matter to the filter, so the files are created empty.
        QFile f(file(name));  // listed by name, never read
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder named like a picture must not show up in the file list.
    ASSERT_TRUE(QDir(folder_).mkdir("sub.png"));
    dialog_.setFolder(folder_);
    QComboBox* filter = dialog_.filterList();
    const QStringList names = {"All graphics", "TIF, TIFF",     "GIF", "JPG, JPEG, JPE",
                               "PCX",          "BMP, DIB, RLE", "ICO", "CUR",
                               "PNG",          "WMF",           "EMF"};
    ASSERT_EQ(filter->count(), names.size());
    for (int i = 0; i < filter->count(); ++i) {
        EXPECT_EQ(filter->itemText(i), names[i]);
    }
    const struct {
        const char* filter;
        QStringList files;
    } cases[] = {
        {"All graphics", {".e.png", "a.png", "B.PNG", "c.gif", "d.jpeg", "g.emf"}},
        {"PNG", {".e.png", "a.png", "B.PNG"}},
        {"JPG, JPEG, JPE", {"d.jpeg"}},
        {"TIF, TIFF", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        filter->setCurrentText(c.filter);
        EXPECT_EQ(Texts(dialog_.fileList()), c.files);
    }
}

TEST_F(ImageSeriesDialogTest, FolderListMovesDownAndUp) {
    ASSERT_TRUE(QDir(folder_).mkpath("sub/deeper"));
    save("sub/x.png", Filled(2, 2, Qt::red));
    dialog_.setFolder(folder_);
    // The folder list starts with ".." and then the subfolders.
    EXPECT_EQ(Texts(dialog_.folderList()), QStringList({"..", "sub"}));
    // Emitting itemActivated acts like double-clicking: row 1 enters "sub" and row 0 ("..") goes
    // back up.
    emit dialog_.folderList()->itemActivated(dialog_.folderList()->item(1));
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), folder_ + "/sub");
    EXPECT_EQ(Texts(dialog_.folderList()), QStringList({"..", "deeper"}));
    EXPECT_EQ(Texts(dialog_.fileList()), QStringList({"x.png"}));
    emit dialog_.folderList()->itemActivated(dialog_.folderList()->item(0));
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), folder_);

    // A folder gone meanwhile: its nearest existing parent.
    dialog_.setFolder(folder_ + "/gone/too");
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), folder_);

    QComboBox* drives = dialog_.driveList();
    // The drive list holds entries whose data is the root and the home folder. Activating one
    // opens that folder.
    const int root = drives->findData("/");
    const int home = drives->findData(QDir::homePath());
    ASSERT_GE(root, 0);
    ASSERT_GE(home, 0);
    emit drives->activated(home);
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), QDir::homePath());
}

TEST_F(ImageSeriesDialogTest, FolderFilterAndChosenListStayAfterCancel) {
    save("a.bmp", Filled(2, 2, Qt::red));
    save("b.png", Filled(2, 2, Qt::red));
    dialog_.setFolder(folder_);
    dialog_.filterList()->setCurrentText("BMP, DIB, RLE");
    Select(dialog_.fileList(), {"a.bmp"});
    dialog_.addSelectedFiles();
    dialog_.show();
    // Cancelling closes the dialog as Rejected but keeps its folder, filter, file list and chosen
    // paths for the next time it is shown.
    dialog_.cancelButton()->click();
    EXPECT_EQ(dialog_.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.chosenFiles(), QStringList({file("a.bmp")}));
    EXPECT_EQ(dialog_.currentFolderLabel()->text(), folder_);
    EXPECT_EQ(dialog_.filterList()->currentText(), "BMP, DIB, RLE");
    EXPECT_EQ(Texts(dialog_.fileList()), QStringList({"a.bmp"}));
    // The chosen list is emptied only by an explicit clearChosen call.
    dialog_.clearChosen();
    EXPECT_TRUE(dialog_.chosenFiles().isEmpty());
}

}  // namespace
}  // namespace rw::ui
