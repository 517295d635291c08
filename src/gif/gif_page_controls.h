#pragma once

#include <QString>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace rw {
class GifProject;
}

namespace rw::ui {

class GifFrameView;
class GifPreview;
class SpinButtons;

// The "GIF animator" page's controls, built onto the page, and the few steps
// that show the project in them. The page's commands and output commands
// read and refresh the page through here.
class GifPageControls {
public:
    // Builds the controls as children of `page` and lays them out on it.
    explicit GifPageControls(QWidget& page);

    QWidget& page() const { return page_; }
    // The page's tool buttons by object name; null for a name it has not.
    QToolButton* button(const char* name) const;

    // Selected project entry, -1 when none is.
    int selectedIndex() const;
    // The selected entry, or the first when none is.
    int positionOrZero() const;

    // The list shows one label per frame; the selection is set apart.
    void syncLabels(const GifProject& project);
    void select(int position);
    void showGlobalSize(const GifProject& project);
    void showBackground(const GifProject& project);
    // Releases the preview toggle: the frame view comes back, the preview is emptied.
    void endPreview();
    // Ends the preview and empties the frame view.
    void clearView();
    // Grows the main window so a large canvas fits, never shrinking it.
    void growWindowFor(int canvasWidth, int canvasHeight);

    QListWidget* frameList() const { return frameList_; }
    GifFrameView* frameView() const { return frameView_; }
    QScrollArea* frameViewScroll() const { return frameViewScroll_; }
    GifPreview* preview() const { return preview_; }
    QStackedWidget* viewPages() const { return viewPages_; }
    QLabel* frameSizeLabel() const { return frameSizeLabel_; }
    QLineEdit* leftOffsetField() const { return leftOffsetField_; }
    QLineEdit* topOffsetField() const { return topOffsetField_; }
    SpinButtons* leftOffsetSpinner() const { return leftOffsetSpinner_; }
    SpinButtons* topOffsetSpinner() const { return topOffsetSpinner_; }
    QLineEdit* globalWidthField() const { return globalWidthField_; }
    QLineEdit* globalHeightField() const { return globalHeightField_; }
    SpinButtons* globalWidthSpinner() const { return globalWidthSpinner_; }
    SpinButtons* globalHeightSpinner() const { return globalHeightSpinner_; }
    QLineEdit* frameDelayField() const { return frameDelayField_; }
    QWidget* backgroundSwatch() const { return backgroundSwatch_; }
    QToolButton* pipetteButton() const { return pipetteButton_; }
    QRadioButton* forwardButton() const { return forward_; }
    QRadioButton* backwardButton() const { return backward_; }
    QComboBox* transitionList() const { return transitionList_; }
    QToolButton* previewButton() const { return previewButton_; }
    QCheckBox* optimiseCheck() const { return optimiseCheck_; }

private:
    QToolButton* makeButton(const char* name, const QString& text, const QString& hint);
    QWidget* buildCommands();
    QGroupBox* buildOutputCommands(QWidget* panel);
    QWidget* buildSettings();

    QWidget& page_;
    QListWidget* frameList_ = nullptr;
    QStackedWidget* viewPages_ = nullptr;
    QScrollArea* frameViewScroll_ = nullptr;
    GifFrameView* frameView_ = nullptr;
    GifPreview* preview_ = nullptr;
    QLabel* frameSizeLabel_ = nullptr;
    QLineEdit* leftOffsetField_ = nullptr;
    QLineEdit* topOffsetField_ = nullptr;
    SpinButtons* leftOffsetSpinner_ = nullptr;
    SpinButtons* topOffsetSpinner_ = nullptr;
    QLineEdit* globalWidthField_ = nullptr;
    QLineEdit* globalHeightField_ = nullptr;
    SpinButtons* globalWidthSpinner_ = nullptr;
    SpinButtons* globalHeightSpinner_ = nullptr;
    QLineEdit* frameDelayField_ = nullptr;
    QWidget* backgroundSwatch_ = nullptr;
    QToolButton* pipetteButton_ = nullptr;
    QRadioButton* forward_ = nullptr;
    QRadioButton* backward_ = nullptr;
    QComboBox* transitionList_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    QCheckBox* optimiseCheck_ = nullptr;
    // The page's tool buttons by name; the series dialog has buttons of the same names.
    std::map<QString, QToolButton*> buttons_;
};

}  // namespace rw::ui
