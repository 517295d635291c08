#pragma once

#include <QRect>
#include <QWidget>

#include "core/frames/frame_edit.h"
#include "core/frames/frame_store.h"
#include "core/frames/frame_undo.h"
#include "core/rules/command_enabling.h"
#include "ui/append_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace rw::ui {

class ImageView;
class SpinButtons;

// The "Image Editor" page: the current frame in the view frameView_, one of
// ten operations previewed on it, and Apply / Apply All writing the frames.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopPanelHeight = 97;

    EditorPage(FrameStore& store, FrameResolution resolution, QWidget* parent = nullptr);

    // Loads frame `index` into the view and sets every control to rest; a
    // frame whose file is missing is skipped without a message. Returns
    // whether it loaded.
    bool loadFrame(int index);
    // Empties the editor view.
    void clearFrame();
    // Reloads the current frame, discarding any preview, and sets every
    // operation's controls to rest ("Default").
    void resetEditor();

    void applyToCurrentFrame();
    void applyToAllFrames();
    void restoreDefaults() { resetEditor(); }
    // Puts back the frames as they were before the last Apply or Apply All.
    void undoLastApply();
    // Lets go of what undo keeps for frames that are no longer in the list.
    void forgetRemovedFrames();
    // Enables Apply and Apply All as the main window's rule says.
    void applyCommandStates(const CommandStates& states);
    void onZoomChanged();
    void onOptionChanged();
    void onViewMouseMoved();
    // Preview handlers.
    void onResizeFieldChanged(ResizeSide changed);
    void onResizeSpinnerClicked(ResizeSide changed);
    void onCropSpinnerClicked();
    void onRotationChanged();
    void onFlipClicked();
    void onColourChanged();
    void onContrastChanged();
    void onBrightnessChanged();
    void onRgbChanged();
    void onHsvChanged();
    void onHslChanged();

    // The operation the controls describe, for `option` and for the sheet showing.
    EditOperation operation(EditOption option) const;
    EditOption showingOption() const;

    int loadedWidth() const { return loadedWidth_; }
    int loadedHeight() const { return loadedHeight_; }
    const QRect& cropRect() const { return cropRect_; }

    ImageView* frameView() const { return frameView_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* applyAllButton() const { return applyAllButton_; }
    QPushButton* defaultButton() const { return defaultButton_; }
    QPushButton* undoButton() const { return undoButton_; }
    QComboBox* zoomList() const { return zoomList_; }
    QComboBox* optionList() const { return optionList_; }
    QStackedWidget* optionSheets() const { return optionSheets_; }
    // The sheets' controls.
    QLineEdit* resizeWidthField() const { return resizeWidthField_; }
    QLineEdit* resizeHeightField() const { return resizeHeightField_; }
    SpinButtons* resizeWidthSpinner() const { return resizeWidthSpinner_; }
    SpinButtons* resizeHeightSpinner() const { return resizeHeightSpinner_; }
    QComboBox* resizeFilterList() const { return resizeFilterList_; }
    QCheckBox* keepAspectBox() const { return keepAspectBox_; }
    QLineEdit* cropWidthField() const { return cropWidthField_; }
    QLineEdit* cropHeightField() const { return cropHeightField_; }
    QLineEdit* cropLeftField() const { return cropLeftField_; }
    QLineEdit* cropTopField() const { return cropTopField_; }
    SpinButtons* cropWidthSpinner() const { return cropWidthSpinner_; }
    SpinButtons* cropHeightSpinner() const { return cropHeightSpinner_; }
    SpinButtons* cropLeftSpinner() const { return cropLeftSpinner_; }
    SpinButtons* cropTopSpinner() const { return cropTopSpinner_; }
    QRadioButton* clockwiseButton() const { return clockwiseButton_; }
    QRadioButton* counterclockwiseButton() const { return counterclockwiseButton_; }
    QRadioButton* halfTurnButton() const { return halfTurnButton_; }
    QRadioButton* customAngleButton() const { return customAngleButton_; }
    QLineEdit* customAngleField() const { return customAngleField_; }
    SpinButtons* customAngleSpinner() const { return customAngleSpinner_; }
    QCheckBox* rotateAntialiasBox() const { return rotateAntialiasBox_; }
    QRadioButton* flipHorizontalButton() const { return flipHorizontalButton_; }
    QRadioButton* flipVerticalButton() const { return flipVerticalButton_; }
    QCheckBox* autoEqualizeBox() const { return autoEqualizeBox_; }
    QCheckBox* negativeBox() const { return negativeBox_; }
    QSlider* contrastSlider() const { return contrastSlider_; }
    QSlider* brightnessSlider() const { return brightnessSlider_; }
    QSlider* redSlider() const { return redSlider_; }
    QSlider* greenSlider() const { return greenSlider_; }
    QSlider* blueSlider() const { return blueSlider_; }
    QSlider* hsvHueSlider() const { return hsvHueSlider_; }
    QSlider* hsvSaturationSlider() const { return hsvSaturationSlider_; }
    QSlider* hsvValueSlider() const { return hsvValueSlider_; }
    QSlider* hslHueSlider() const { return hslHueSlider_; }
    QSlider* hslSaturationSlider() const { return hslSaturationSlider_; }
    QSlider* hslLightnessSlider() const { return hslLightnessSlider_; }

private:
    QWidget* makeSheet(const char* name);
    QSlider* makeSlider(QWidget* sheet, const char* name, int minimum, int maximum);
    void buildSheets();
    void connectHandlers();

    // The current frame's file, empty when there is no current frame or its file is missing.
    std::filesystem::path currentFile() const;
    // Loads the current frame as stored into the view; false when there is none.
    bool reloadView();
    void preview(EditOption option);
    void setResizeFields(ResizeFields fields);
    ResizeFields resizeFields() const;
    void selectCropRect();
    void applyTo(Image& picture, const EditOperation& op);
    void updateUndoHint();

    FrameStore& store_;
    // For frame files that carry no resolution of their own.
    FrameResolution resolution_;
    int loadedWidth_ = 1;
    int loadedHeight_ = 1;
    QRect cropRect_{0, 0, 0, 0};
    FrameUndo undo_;

    ImageView* frameView_;
    QPushButton* applyButton_;
    QPushButton* applyAllButton_;
    QPushButton* defaultButton_;
    QPushButton* undoButton_;
    QComboBox* zoomList_;
    QComboBox* optionList_;
    QStackedWidget* optionSheets_;
    QLineEdit* resizeWidthField_ = nullptr;
    QLineEdit* resizeHeightField_ = nullptr;
    SpinButtons* resizeWidthSpinner_ = nullptr;
    SpinButtons* resizeHeightSpinner_ = nullptr;
    QComboBox* resizeFilterList_ = nullptr;
    QCheckBox* keepAspectBox_ = nullptr;
    QLineEdit* cropWidthField_ = nullptr;
    QLineEdit* cropHeightField_ = nullptr;
    QLineEdit* cropLeftField_ = nullptr;
    QLineEdit* cropTopField_ = nullptr;
    SpinButtons* cropWidthSpinner_ = nullptr;
    SpinButtons* cropHeightSpinner_ = nullptr;
    SpinButtons* cropLeftSpinner_ = nullptr;
    SpinButtons* cropTopSpinner_ = nullptr;
    QRadioButton* clockwiseButton_ = nullptr;
    QRadioButton* counterclockwiseButton_ = nullptr;
    QRadioButton* halfTurnButton_ = nullptr;
    QRadioButton* customAngleButton_ = nullptr;
    QLineEdit* customAngleField_ = nullptr;
    SpinButtons* customAngleSpinner_ = nullptr;
    QCheckBox* rotateAntialiasBox_ = nullptr;
    QRadioButton* flipHorizontalButton_ = nullptr;
    QRadioButton* flipVerticalButton_ = nullptr;
    QCheckBox* autoEqualizeBox_ = nullptr;
    QCheckBox* negativeBox_ = nullptr;
    QSlider* contrastSlider_ = nullptr;
    QSlider* brightnessSlider_ = nullptr;
    QSlider* redSlider_ = nullptr;
    QSlider* greenSlider_ = nullptr;
    QSlider* blueSlider_ = nullptr;
    QSlider* hsvHueSlider_ = nullptr;
    QSlider* hsvSaturationSlider_ = nullptr;
    QSlider* hsvValueSlider_ = nullptr;
    QSlider* hslHueSlider_ = nullptr;
    QSlider* hslSaturationSlider_ = nullptr;
    QSlider* hslLightnessSlider_ = nullptr;
};

}  // namespace rw::ui
