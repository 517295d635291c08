#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace rw::ui {

class DirectoryEdit;

// The bottom bar of the main window: resolution, output directory and output format.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 25;

    explicit BottomBar(QWidget* parent = nullptr);

    // Stretches the directory field and keeps the format list at the right end.
    void placeControls(int directoryEditWidth, int formatListLeft);

    QLineEdit* ResolutionEdit() const { return ResolutionEdit_; }
    DirectoryEdit* DirectoryEdit1() const { return DirectoryEdit1_; }
    QComboBox* ComboBox6() const { return ComboBox6_; }

private:
    QLabel* resolutionLabel_;
    QLineEdit* ResolutionEdit_;
    QLabel* dpiLabel_;
    QLabel* directoryLabel_;
    DirectoryEdit* DirectoryEdit1_;
    QComboBox* ComboBox6_;
    int directoryLeft_ = 0;
};

}  // namespace rw::ui
