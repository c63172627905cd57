#include "OptionsF/OptionsForm.h"

#include "desktop/StartsInStep.h"
#include "resources/Resources.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"

#include <QWidget>

using namespace tessaly;

// Cleared when a dialog has loaded its settings, set by a click on Language, and read by OKClick
// to decide on the restart message.
bool LangChanged = false;

namespace {

// The client area of the dialog's layout: two columns of groups in three rows, OK below them.
constexpr int kClientWidth = 462;
constexpr int kClientHeight = 476;

// A group with its caption and items, first item selected, as the layout has it: 185 pixels
// wide, 105 high for two items and 20 more for each further one.
template <std::size_t N>
TRadioGroup* NewGroup(QWidget* parent, int left, int top, const char* caption,
                      const char* const (&items)[N]) {
    auto* group = new TRadioGroup(parent);
    group->SetBounds(left, top, 185, 105 + 20 * (static_cast<int>(N) - 2));
    group->SetCaption(caption);
    for (const char* item : items)
        group->AddItem(item);
    group->SetItemIndex(0);
    return group;
}

// Replaces a group's items: it has no selected item afterwards.
template <std::size_t N>
void ReplaceItems(TRadioGroup& group, const char* caption, const char* const (&items)[N]) {
    group.SetCaption(caption);
    group.ClearItems();
    for (const char* item : items)
        group.AddItem(item);
}

} // namespace

TOptionsForm::TOptionsForm(const std::string& workDir, QWidget* owner)
    : TForm(owner), workDir_(workDir) {
    // Must run before FormCreate, which uses the groups without checking the pointers.
    BuildLayout();
    RunCreationHandler([this] { FormCreate(this); });
}

void TOptionsForm::BuildLayout() {
    SetBorderStyle(bsDialog);
    SetCaption(texts::kOptionsCaption);
    LockClientSize(kClientWidth, kClientHeight);
    const texts::OptionsDialog& russian = texts::OptionsDialogTexts(false);

    // Created in tab order: OK comes before Language.
    RGEnabled = NewGroup(this, 8, 16, russian.enabledCaption, russian.enabledItems);
    RGLoad = NewGroup(this, 269, 16, russian.loadCaption, russian.loadItems);
    RGNum = NewGroup(this, 11, 152, russian.numCaption, russian.numItems);
    OK = new TBitBtn(this);
    OK->SetBounds(171, 441, 121, 25);
    OK->SetCaption(texts::kOkCaption);
    OK->SetGlyph(OkButtonGlyph(), 2);
    OK->SetModalResult(mrOk);
    OK->SetDefault(true);
    Language = NewGroup(this, 267, 152, russian.languageCaption, texts::kLanguageItems);
    RGPlacement = NewGroup(this, 8, 288, russian.placementCaption, russian.placementItems);

    QWidget* order[] = {RGEnabled, RGLoad, RGNum, OK, Language, RGPlacement};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    Language->OnClick = [this](QObject* sender) { LanguageClick(sender); };
    OK->OnClick = [this](QObject* sender) { OKClick(sender); };
}

void TOptionsForm::FormCreate(QObject*) {
    {
        const TIniFile settings(SettingsPath());
        if (EnglishTexts(ReadLanguage(settings)))
            ApplyEnglishTexts();
        Language->SetItemIndex(ReadLanguage(settings));
        RGEnabled->SetItemIndex(ReadAutomaticChange(settings));
        RGLoad->SetItemIndex(ReadDayRule(settings));
        RGNum->SetItemIndex(ReadOrder(settings));
        // A stored number that names no placement means stretch, and is shown as what it
        // means: the group's clamping would show 7 as centre.
        RGPlacement->SetItemIndex(static_cast<int>(PlacementOf(ReadPlacement(settings))));
    }
    LangChanged = false;
}

void TOptionsForm::ApplyEnglishTexts() {
    const texts::OptionsDialog& english = texts::OptionsDialogTexts(true);
    ReplaceItems(*RGEnabled, english.enabledCaption, english.enabledItems);
    ReplaceItems(*RGLoad, english.loadCaption, english.loadItems);
    ReplaceItems(*RGNum, english.numCaption, english.numItems);
    Language->SetCaption(english.languageCaption);
    ReplaceItems(*RGPlacement, english.placementCaption, english.placementItems);
}

void TOptionsForm::LanguageClick(QObject*) {
    // Records the click itself without comparing indexes, so going to the other language and back
    // still brings the restart message.
    LangChanged = true;
}

void TOptionsForm::OKClick(QObject*) {
    {
        TIniFile settings(SettingsPath());
        const StoredOptions options{RGEnabled->ItemIndex(), RGLoad->ItemIndex(), RGNum->ItemIndex(),
                                    Language->ItemIndex(), RGPlacement->ItemIndex()};
        WriteOptions(settings, options);
        KeepStartsInStep({AutomaticChangeOn(options.automaticChange),
                          DayRuleOf(options.dayRule) == DayRule::OnceADay,
                          ReadWallpaperList(settings).Size()},
                         workDir_);
    }
    if (LangChanged)
        Application().ShowMessage(MessageKind::Information,
                                  texts::RestartMessage(Language->ItemIndex() != 0));
}
