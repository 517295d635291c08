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

    QLineEdit* resolutionEdit() const { return resolutionEdit_; }
    DirectoryEdit* outputDirectoryEdit() const { return outputDirectoryEdit_; }
    QComboBox* outputFormatList() const { return outputFormatList_; }

private:
    QLabel* resolutionLabel_;
    QLineEdit* resolutionEdit_;
    QLabel* dpiLabel_;
    QLabel* directoryLabel_;
    DirectoryEdit* outputDirectoryEdit_;
    QComboBox* outputFormatList_;
    int directoryLeft_ = 0;
};

}  // namespace rw::ui
