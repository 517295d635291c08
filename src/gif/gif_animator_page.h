#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "core/frames/frame_store.h"
#include "core/gif/gif_project.h"
#include "core/image/work_image.h"
#include "core/rules/command_enabling.h"
#include "ui/save_frames_to_folder.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace rw::ui {

class GifFrameView;
class GifPreview;
class SpinButtons;
class TForm22;

// The "GIF animator" page: the animation project's frame list, its frame
// view and the commands that build the project.
class GifAnimatorPage : public QWidget {
    Q_OBJECT
public:
    using ModalRunner = std::function<void(QDialog& window)>;

    GifAnimatorPage(FrameStore& store, WorkImage& workImage, ModalRunner runModal,
                    OutputLink output, QWidget* parent = nullptr);
    ~GifAnimatorPage() override;

    int frameCount() const;
    // Selected project entry, -1 when none is.
    int selectedIndex() const;
    GifProject& project() { return project_; }

    // Brings the labels and the global size fields in line with the project
    // after it was changed from outside the page.
    void projectChanged();
    // The enabled states the main window's timer computed for this page's buttons.
    void applyCommandStates(const CommandStates& states);

    // The frame view shows the selected frame on the global canvas.
    void ListBox3Click();
    void SpeedButton23Click();  // Loads a captured frames into GIF project
    void SpeedButton3Click();   // Captures an images
    void SpeedButton8Click();   // Open GIF
    // Opens the GIF at `path` into the project, as Open GIF does once its file is chosen.
    void openGifFile(const QString& path);
    void SpeedButton15Click();  // Copy
    void SpeedButton16Click();  // Paste
    void SpeedButton17Click();  // Moves image up
    void SpeedButton18Click();  // Moves image down
    void SpeedButton19Click();  // Adds an image
    void SpeedButton26Click();  // Adds an images series
    // Appends the picture files to the project in order, as the series dialog's
    // list is added; the first sets the global size of an empty project.
    void addImageFiles(const QStringList& paths);
    void SpeedButton20Click();  // Adds the empty image
    void SpeedButton21Click();  // Removes the current image
    void SpeedButton22Click();  // Removes all images
    void SpeedButton2Click();   // Adds the selected transition effect
    void SpeedButton27Click();  // Transition sample
    void Panel2DblClick();
    void SpeedButton4Click();
    void GIFviewMouseDown(QPoint position);
    void ChangeOffset();
    void Edit3Change();
    void Edit5Change();
    void GSizeWChange();
    void Edit2Change();
    void btGIFpreviewClick();   // Preview
    void SpeedButton9Click();   // Save GIF
    void SplitGIFClick();       // Saves an images to disk separately
    void SpeedButton24Click();  // Export To AVI

    QListWidget* ListBox3() const { return ListBox3_; }
    GifFrameView* GIFview() const { return GIFview_; }
    QScrollArea* GIFviewScroll() const { return GIFviewScroll_; }
    GifPreview* GIFpreview() const { return GIFpreview_; }
    QStackedWidget* PageControl3() const { return PageControl3_; }
    QLabel* Label77() const { return Label77_; }
    QLineEdit* Edit3() const { return Edit3_; }
    QLineEdit* Edit5() const { return Edit5_; }
    SpinButtons* UpDown18() const { return UpDown18_; }
    SpinButtons* UpDown19() const { return UpDown19_; }
    QLineEdit* GSizeW() const { return GSizeW_; }
    QLineEdit* GSizeH() const { return GSizeH_; }
    SpinButtons* GSizeWUp() const { return GSizeWUp_; }
    SpinButtons* GSizeHUp() const { return GSizeHUp_; }
    QLineEdit* Edit2() const { return Edit2_; }
    QWidget* Panel2() const { return Panel2_; }
    QRadioButton* forwardButton() const { return forward_; }
    QRadioButton* backwardButton() const { return backward_; }
    QComboBox* ComboBox8() const { return ComboBox8_; }
    QCheckBox* OptimiseGIF() const { return OptimiseGIF_; }
    QToolButton* button(const char* name) const;
    TForm22* seriesDialog() const { return Form22_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeButton(const char* name, const QString& text, const QString& hint);
    QWidget* buildCommands();
    QGroupBox* buildOutputCommands(QWidget* panel);
    QWidget* buildSettings();
    void connectHandlers();

    // The list shows one label per frame; the selection is set apart.
    void syncLabels();
    void select(int position);
    void showGlobalSize();
    // The list, the size and delay fields and the view after a GIF was opened (or not).
    void refreshAfterOpen();
    void showBackground();
    void clearView();
    // Releases the preview toggle: the frame view comes back, the preview is emptied.
    void endPreview();
    // Grows the main window so a large canvas fits, never shrinking it.
    void growWindowFor(int canvasWidth, int canvasHeight);
    int positionOrZero() const;

    FrameStore& store_;
    WorkImage& IEn_;
    ModalRunner runModal_;
    OutputLink output_;
    GifProject project_;
    // The last GIF chosen in the Open GIF dialog; Save GIF proposes its name.
    QString lastOpenGifPath_;
    TForm22* Form22_ = nullptr;

    QListWidget* ListBox3_ = nullptr;
    QStackedWidget* PageControl3_ = nullptr;
    QScrollArea* GIFviewScroll_ = nullptr;
    GifFrameView* GIFview_ = nullptr;
    GifPreview* GIFpreview_ = nullptr;
    QLabel* Label77_ = nullptr;
    QLineEdit* Edit3_ = nullptr;
    QLineEdit* Edit5_ = nullptr;
    SpinButtons* UpDown18_ = nullptr;
    SpinButtons* UpDown19_ = nullptr;
    QLineEdit* GSizeW_ = nullptr;
    QLineEdit* GSizeH_ = nullptr;
    SpinButtons* GSizeWUp_ = nullptr;
    SpinButtons* GSizeHUp_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    QWidget* Panel2_ = nullptr;
    QToolButton* SpeedButton4_ = nullptr;
    QRadioButton* forward_ = nullptr;
    QRadioButton* backward_ = nullptr;
    QComboBox* ComboBox8_ = nullptr;
    QToolButton* btGIFpreview_ = nullptr;
    QCheckBox* OptimiseGIF_ = nullptr;
    // The page's tool buttons by name; the series dialog has buttons of the same names.
    std::map<QString, QToolButton*> buttons_;
};

}  // namespace rw::ui
