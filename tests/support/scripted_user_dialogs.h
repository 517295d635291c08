/*
 * Stands in for the program's dialogs in tests. Each call that asks the user takes its answer from
 * the front of one of the public queues, and each message or question is appended to the public
 * records so the test can check what was said and in what order. The constructor hands itself to
 * install and the destructor hands over nullptr, so the object answers only while it lives. All
 * pickers that return paths draw from the one pathAnswers queue, so the test lines up paths in the
 * order the pickers will open. An empty queue gives the refusing answer: false, an empty string or
 * no colour.
 */
#pragma once

#include <QColor>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "ui/user_dialogs.h"

namespace rw::test {

// Answers every dialog from a script and records what the program said.
// Unscripted questions are declined and unscripted pickers cancelled.
class ScriptedUserDialogs : public ui::UserDialogs {
public:
    ScriptedUserDialogs() { install(this); }
    ~ScriptedUserDialogs() override { install(nullptr); }

    std::deque<bool> confirmAnswers;
    std::deque<QString> pathAnswers;
    std::deque<QColor> colourAnswers;
    std::deque<int> paletteAnswers;  // the entry chosen; -1 cancels
    // Each palette passed to paletteColour, recorded even when that call is cancelled.
    std::vector<QList<QColor>> palettesShown;

    QStringList shown;  // every message, in order
    QStringList errors;
    QStringList questions;
    std::vector<DefaultAnswer> questionDefaults;  // one per question, in order
    QString lastFilter;                           // of the last single-file picker
    QString lastSaveCaption;                      // of the last save picker
    QString lastSavePath;                         // the name it proposed
    ui::SaveFileOptions lastSaveOptions;
    // The filter the user picks in save pickers; empty keeps the first.
    QString chosenSaveFilter;

    void information(const QString& text) override { shown << text; }
    // The question and its default are recorded before the script is read, so an unscripted
    // question that is declined still appears in shown, questions and questionDefaults.
    bool confirm(const QString& text, DefaultAnswer byDefault = DefaultAnswer::No) override {
        shown << text;
        questions << text;
        questionDefaults.push_back(byDefault);
        if (confirmAnswers.empty()) {
            return false;
        }
        const bool yes = confirmAnswers.front();
        confirmAnswers.pop_front();
        return yes;
    }
    void warning(const QString& text) override { shown << text; }
    void error(const QString& text) override {
        shown << text;
        errors << text;
    }
    QString openFile(const QString&, const QString&, const QString& filter) override {
        lastFilter = filter;
        return nextPath();
    }
    QStringList openFiles(const QString&, const QString&, const QString&) override {
        const QString path = nextPath();
        // An empty scripted path, or none left, becomes an empty list, as a cancelled picker
        // gives; at most one file is ever returned.
        return path.isEmpty() ? QStringList{} : QStringList{path};
    }
    QString saveFile(const QString& caption, const QString& path, const QString& filter,
                     const ui::SaveFileOptions& options = {}) override {
        lastSaveCaption = caption;
        lastSavePath = path;
        lastFilter = filter;
        lastSaveOptions = options;
        // The typed name is drawn even when no suffix is added, so each save picker uses up
        // exactly one scripted path.
        const QString typed = nextPath();
        if (!options.suffixFromFilter) {
            return typed;
        }
        // With no filter chosen, the first entry of the ";;"-separated list is used, e.g. "Windows
        // Bitmap (BMP) (*.bmp)" from a BMP-then-PNG list, so "/out/clip" becomes "/out/clip.bmp";
        // value(0) gives an empty string when filter is empty.
        const QString picked =
            chosenSaveFilter.isEmpty() ? filter.split(";;").value(0) : chosenSaveFilter;
        return ui::WithDefaultSuffix(typed, ui::FilterSuffix(picked));
    }
    QString folder(const QString&, const QString&) override { return nextPath(); }
    std::optional<QColor> colour(const QColor&) override {
        if (colourAnswers.empty()) {
            return std::nullopt;
        }
        const QColor c = colourAnswers.front();
        colourAnswers.pop_front();
        return c;
    }

    std::optional<QColor> paletteColour(const QList<QColor>& palette, const QColor&) override {
        palettesShown.push_back(palette);
        if (paletteAnswers.empty()) {
            return std::nullopt;
        }
        const int index = paletteAnswers.front();
        paletteAnswers.pop_front();
        // A negative entry is the scripted cancel; any other entry goes to palette.at, so it must
        // be an index into the palette shown.
        if (index < 0) {
            return std::nullopt;
        }
        return palette.at(index);
    }

private:
    // Shared by openFile, openFiles, saveFile and folder; it returns an empty string once the
    // script runs out.
    QString nextPath() {
        if (pathAnswers.empty()) {
            return {};
        }
        const QString p = pathAnswers.front();
        pathAnswers.pop_front();
        return p;
    }
};

}  // namespace rw::test
