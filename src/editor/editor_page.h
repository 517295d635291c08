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

// The "Image Editor" page: the current frame in the view FrameEditor, one of
// ten operations previewed on it, and Apply / Apply All writing the frames.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopPanelHeight = 97;

    EditorPage(FrameStore& store, FrameResolution resolution, QWidget* parent = nullptr);

    // Loads frame `index` into the view and sets every control to rest; a
    // frame whose file is missing is skipped without a message. Returns
    // whether it loaded.
    bool LoadEditorFrame(int index);
    // Empties the editor view.
    void clearFrame();
    // Reloads the current frame, discarding any preview, and sets every
    // operation's controls to rest ("Default").
    void ResetEditor();

    void btnApplyOneClick();
    void btnApplyAllClick();
    void btnDefaultClick() { ResetEditor(); }
    // Puts back the frames as they were before the last Apply or Apply All.
    void btnUndoClick();
    // Lets go of what undo keeps for frames that are no longer in the list.
    void forgetRemovedFrames();
    // Enables Apply and Apply All as the main window's rule says.
    void applyCommandStates(const CommandStates& states);
    void FrameZoomChange();
    void OptionComboBoxChange();
    void FrameEditorMouseMove();
    // Preview handlers.
    void ResEditWChange(ResizeSide changed);
    void ResWClick(ResizeSide changed);
    void UpDown4Click();
    void RadioButton6Click();
    void RadioButton4Click();
    void CheckBox10Click();
    void TrackBar3ChangedValue();
    void TrackBar11ChangedValue();
    void TrackBar4ChangedValue();
    void TrackBar7ChangedValue();
    void TrackBar10ChangedValue();

    // The operation the controls describe, for `option` and for the sheet showing.
    EditOperation operation(EditOption option) const;
    EditOption showingOption() const;

    int LoadedWidth() const { return LoadedWidth_; }
    int LoadedHeight() const { return LoadedHeight_; }
    const QRect& CropRect() const { return CropRect_; }

    ImageView* FrameEditor() const { return FrameEditor_; }
    QPushButton* btnApplyOne() const { return btnApplyOne_; }
    QPushButton* btnApplyAll() const { return btnApplyAll_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    QPushButton* btnUndo() const { return btnUndo_; }
    QComboBox* FrameZoom() const { return FrameZoom_; }
    QComboBox* OptionComboBox() const { return OptionComboBox_; }
    QStackedWidget* PageControl1() const { return PageControl1_; }
    // The sheets' controls.
    QLineEdit* ResEditW() const { return ResEditW_; }
    QLineEdit* ResEditH() const { return ResEditH_; }
    SpinButtons* ResW() const { return ResW_; }
    SpinButtons* ResH() const { return ResH_; }
    QComboBox* ResFilter() const { return ResFilter_; }
    QCheckBox* CheckBox2() const { return CheckBox2_; }
    QLineEdit* Edit11() const { return Edit11_; }
    QLineEdit* Edit12() const { return Edit12_; }
    QLineEdit* Edit9() const { return Edit9_; }
    QLineEdit* Edit10() const { return Edit10_; }
    SpinButtons* UpDown4() const { return UpDown4_; }
    SpinButtons* UpDown5() const { return UpDown5_; }
    SpinButtons* UpDown6() const { return UpDown6_; }
    SpinButtons* UpDown7() const { return UpDown7_; }
    QRadioButton* RadioButton6() const { return RadioButton6_; }
    QRadioButton* RadioButton7() const { return RadioButton7_; }
    QRadioButton* RadioButton8() const { return RadioButton8_; }
    QRadioButton* RadioButton9() const { return RadioButton9_; }
    QLineEdit* Edit13() const { return Edit13_; }
    SpinButtons* UpDown2() const { return UpDown2_; }
    QCheckBox* CheckBox8() const { return CheckBox8_; }
    QRadioButton* RadioButton4() const { return RadioButton4_; }
    QRadioButton* RadioButton5() const { return RadioButton5_; }
    QCheckBox* CheckBox10() const { return CheckBox10_; }
    QCheckBox* CheckBox11() const { return CheckBox11_; }
    QSlider* TrackBar3() const { return TrackBar3_; }
    QSlider* TrackBar11() const { return TrackBar11_; }
    QSlider* TrackBar4() const { return TrackBar4_; }
    QSlider* TrackBar5() const { return TrackBar5_; }
    QSlider* TrackBar6() const { return TrackBar6_; }
    QSlider* TrackBar7() const { return TrackBar7_; }
    QSlider* TrackBar8() const { return TrackBar8_; }
    QSlider* TrackBar9() const { return TrackBar9_; }
    QSlider* TrackBar10() const { return TrackBar10_; }
    QSlider* TrackBar12() const { return TrackBar12_; }
    QSlider* TrackBar13() const { return TrackBar13_; }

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
    int LoadedWidth_ = 1;
    int LoadedHeight_ = 1;
    QRect CropRect_{0, 0, 0, 0};
    FrameUndo undo_;

    ImageView* FrameEditor_;
    QPushButton* btnApplyOne_;
    QPushButton* btnApplyAll_;
    QPushButton* btnDefault_;
    QPushButton* btnUndo_;
    QComboBox* FrameZoom_;
    QComboBox* OptionComboBox_;
    QStackedWidget* PageControl1_;
    QLineEdit* ResEditW_ = nullptr;
    QLineEdit* ResEditH_ = nullptr;
    SpinButtons* ResW_ = nullptr;
    SpinButtons* ResH_ = nullptr;
    QComboBox* ResFilter_ = nullptr;
    QCheckBox* CheckBox2_ = nullptr;
    QLineEdit* Edit11_ = nullptr;
    QLineEdit* Edit12_ = nullptr;
    QLineEdit* Edit9_ = nullptr;
    QLineEdit* Edit10_ = nullptr;
    SpinButtons* UpDown4_ = nullptr;
    SpinButtons* UpDown5_ = nullptr;
    SpinButtons* UpDown6_ = nullptr;
    SpinButtons* UpDown7_ = nullptr;
    QRadioButton* RadioButton6_ = nullptr;
    QRadioButton* RadioButton7_ = nullptr;
    QRadioButton* RadioButton8_ = nullptr;
    QRadioButton* RadioButton9_ = nullptr;
    QLineEdit* Edit13_ = nullptr;
    SpinButtons* UpDown2_ = nullptr;
    QCheckBox* CheckBox8_ = nullptr;
    QRadioButton* RadioButton4_ = nullptr;
    QRadioButton* RadioButton5_ = nullptr;
    QCheckBox* CheckBox10_ = nullptr;
    QCheckBox* CheckBox11_ = nullptr;
    QSlider* TrackBar3_ = nullptr;
    QSlider* TrackBar11_ = nullptr;
    QSlider* TrackBar4_ = nullptr;
    QSlider* TrackBar5_ = nullptr;
    QSlider* TrackBar6_ = nullptr;
    QSlider* TrackBar7_ = nullptr;
    QSlider* TrackBar8_ = nullptr;
    QSlider* TrackBar9_ = nullptr;
    QSlider* TrackBar10_ = nullptr;
    QSlider* TrackBar12_ = nullptr;
    QSlider* TrackBar13_ = nullptr;
};

}  // namespace rw::ui
