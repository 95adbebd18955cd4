#include "app/review_form.h"

#include <memory>

#include "app/choice_tables.h"
#include "app/key_help.h"
#include "app/reason_group.h"
#include "app/release_window.h"
#include "fields/integer_field.h"
#include "fields/memo_field.h"
#include "fields/picture_field.h"
#include "fields/string_field.h"
#include "form/button.h"
#include "form/choice_group.h"
#include "form/form.h"
#include "form/form_look.h"
#include "form/key_items.h"
#include "platform/platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/file_names.h"
#include "util/strings.h"

namespace {

// Where the form stands on the 80 x 25 screen.
constexpr int originColumn = 5;
constexpr int originRow = 1;
constexpr int bottomColumn = 75;
constexpr int bottomRow = 24;
constexpr int fieldColumn = 24;
constexpr int rightColumn = 63;
// Item rows are counted from here: baseRow + 1 is screen row 3, where the user name stands.
constexpr int baseRow = 2;
constexpr int helpColumn = 8;
// One row below the frame, which ends at bottomRow, so help messages never overwrite the form.
constexpr int helpRow = 25;

// Text-mode attributes: the high hex digit is the background and the low one the foreground, so
// 0x1B is colour 11, light cyan, on colour 1, blue.
constexpr Attr lightCyanOnBlue = 0x1B;
constexpr Attr yellowOnBlue = 0x1E;
constexpr Attr whiteOnBlue = 0x1F;
constexpr Attr lightGreenOnBlack = 0x0A;
constexpr Attr lightBlueOnBlue = 0x19;
constexpr Attr lightRedOnBlack = 0x0C;
constexpr Attr whiteOnBlack = 0x0F;
constexpr Attr blackOnGrey = 0x70;
constexpr Attr redOnGrey = 0x74;
constexpr Attr whiteOnGrey = 0x7F;

// Each letter repeats the one marked with tildes in its item's label or entry. The two are passed
// separately, so a changed label needs its key changed here as well.
constexpr KeyCode keyAltU = altLetter('U');
constexpr KeyCode keyAltZ = altLetter('Z');
constexpr KeyCode keyAltD = altLetter('D');
constexpr KeyCode keyAltN = altLetter('N');
constexpr KeyCode keyAltR = altLetter('R');
constexpr KeyCode keyAltP = altLetter('P');
constexpr KeyCode keyAltF = altLetter('F');
constexpr KeyCode keyAltC = altLetter('C');
constexpr KeyCode keyAltO = altLetter('O');
constexpr KeyCode keyAltA = altLetter('A');

constexpr const char* frameTitle = " QUORVANDEL QUALITY CONTROL REVIEW form ";
constexpr const char* frameFooter = " Press Tab to change Fields. F10 to finish ";
// The extension is a fixed part of the mask. collectAnswers appends ".ZIP" to the field's value,
// so it relies on value() giving the name without it.
constexpr const char* zipMask = "!!!!!!!!.ZIP";
constexpr uint8_t eraseAndAdvance = LineField::eraseOnFirstChar | LineField::autoAdvance;

// User Name. A handle the desk remembered is put in as if selected: the first character
// replaces it, as in every field; a cursor key pressed first keeps it, to be edited.
class HandleField : public StringField {
public:
    using StringField::StringField;

    void offer(const std::string& handle) {
        setValue(handle);
        remembered_ = true;
    }
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override {
        const FormAction action = StringField::handleEvent(key, column, row);
        if (remembered_ && firstKey_ && isCursorKey(key)) firstKey_ = false;
        if (key >= 1 && key <= 255) remembered_ = false;
        return action;
    }

private:
    static bool isCursorKey(KeyCode key) {
        return key == keyEnd || key == keyHome || key == keyLeft || key == keyRight;
    }
    bool remembered_ = false;
};

}  // namespace

// The thirteen items in the order they are built, and F1's help key; destroyed in the
// reverse order.
struct ReviewItems {
    std::unique_ptr<ControlKeys> controlKeys;
    std::unique_ptr<HandleField> userName;
    std::unique_ptr<PictureField> zipName;
    std::unique_ptr<StringField> description;
    std::unique_ptr<IntegerField> numberOfDisks;
    std::unique_ptr<IntegerField> rating;
    std::unique_ptr<RadioGroup> passFail;
    std::unique_ptr<RadioGroup> programType;
    std::unique_ptr<CheckBoxGroup> systems;
    std::unique_ptr<CheckBoxGroup> hardware;
    std::unique_ptr<MemoField> comments;
    std::unique_ptr<Button> ok;
    std::unique_ptr<Button> abort;
    // F1: a help request to the form, which shows the keys of the focused item.
    std::unique_ptr<HotKeyItem> keyHelp;
    // The failure dialog's reasons while it is shown.
    const ReasonGroup* reasons = nullptr;
};

namespace {

// Called before any item is made; runFailureDialog keeps the same order, colours first and then
// its group.
void makeFormLookSettings() {
    formLook->setJustification(justifyLeft);
    formLook->setFieldFlags(LineField::eraseOnFirstChar);
    formLook->setLabelColours(lightCyanOnBlue, yellowOnBlue, whiteOnBlue, yellowOnBlue);
    formLook->setFieldColours(lightCyanOnBlue, lightGreenOnBlack, lightGreenOnBlack,
                              lightBlueOnBlue);
    formLook->setEntryColours(lightCyanOnBlue, yellowOnBlue, whiteOnBlue, yellowOnBlue);
    formLook->setFillChar(' ');
}

void labelAndHelp(LabelledItem& item, const std::string& label, KeyCode hotKey,
                  const std::string& help) {
    item.setLabel(label);
    item.setHotKey(hotKey);
    item.setHelp(helpColumn, helpRow, help);
}

// Adds the names as entries 1 to N. The default for checked, 0, matches no entry because the count
// starts at 1, so the group then starts with nothing checked.
template <std::size_t N>
void addNames(ChoiceGroup& group, const std::array<std::string_view, N>& names,
              std::size_t checked = 0) {
    for (std::size_t i = 1; i <= N; ++i)
        group.addEntry(choiceName(names, static_cast<int>(i)), 0, i == checked);
}

void buildFields(ReviewItems& items, const std::optional<std::string>& argument) {
    items.controlKeys = std::make_unique<ControlKeys>();
    items.controlKeys->setKeys(keyTab, keyShiftTab, keyF10, keyEsc);

    items.userName = std::make_unique<HandleField>(fieldColumn, baseRow + 1, 30, 40);
    labelAndHelp(*items.userName, "   ~U~ser Name: ", keyAltU, "- ENTER YOUR VOXA USER HANDLE");

    items.zipName = std::make_unique<PictureField>(fieldColumn, baseRow + 2, zipMask);
    labelAndHelp(*items.zipName, "    ~Z~ip Name: ", keyAltZ, "- ENTER NAME OF FIRST ZIP FILE");
    if (argument) items.zipName->setValue(upperCase(nameOfPath(*argument)));

    items.description = std::make_unique<StringField>(fieldColumn, baseRow + 3, 30, 40);
    labelAndHelp(*items.description, "~D~escription: ", keyAltD,
                 "- ENTER A BRIEF DESCRIPTION OF FILE");

    items.numberOfDisks = std::make_unique<IntegerField>(fieldColumn, baseRow + 4, 2);
    labelAndHelp(*items.numberOfDisks, "~N~um Disks: ", keyAltN,
                 "- ENTER THE TOTAL NUMBER OF FILES");
    items.numberOfDisks->setRange(1, 99);
    items.numberOfDisks->setOptions(eraseAndAdvance);
    items.numberOfDisks->setNumber(1);

    items.rating = std::make_unique<IntegerField>(fieldColumn, baseRow + 5, 2);
    labelAndHelp(*items.rating, " ~R~ating: ", keyAltR, "- RATE THIS RELEASE ON A SCALE OF 0-10");
    items.rating->setOptions(eraseAndAdvance);
    items.rating->setRange(0, 10);
}

template <std::size_t N, std::size_t M>
void addChecked(CheckBoxGroup& group, const std::array<std::string_view, N>& names,
                const std::array<bool, M>& checked) {
    // Flag 0 is unused and checked[i] belongs to entry i. The loop reads up to checked[N], so N
    // names need N + 1 flags.
    static_assert(M == N + 1, "the flags count from 1");
    for (std::size_t i = 1; i <= N; ++i)
        group.addEntry(choiceName(names, static_cast<int>(i)), 0, checked[i]);
}

// Runs once from buildGroups with every flag false, and again from fillIn with a draft's flags.
// The second call destroys the earlier groups, so nothing may still point at them by then.
void buildCheckBoxes(ReviewItems& items, const std::array<bool, systemCount + 1>& systems,
                     const std::array<bool, hardwareCount + 1>& hardware) {
    items.systems =
        std::make_unique<CheckBoxGroup>(fieldColumn + 21, baseRow + 8, 14, 9, "~SYSTEM:");
    addChecked(*items.systems, systemNames, systems);
    items.systems->setHelp(helpColumn, helpRow,
                           "- MARK ALL OPERATING SYSTEMS SUPPORTED BY THIS RELEASE");

    items.hardware =
        std::make_unique<CheckBoxGroup>(rightColumn - 3, baseRow + 4, 12, 13, "~HARDWARE:");
    addChecked(*items.hardware, hardwareNames, hardware);
    items.hardware->setHelp(helpColumn, helpRow, "- MARK ALL SPECIAL HARDWARE REQUIREMENTS");
}

void buildGroups(ReviewItems& items, ReviewRecord& record) {
    items.passFail = std::make_unique<RadioGroup>(originColumn + 4, baseRow + 10, 11, 4, "");
    items.passFail->addEntry("~P~ass ", keyAltP, true);
    items.passFail->addEntry("~F~ail ", keyAltF, false);
    items.passFail->setBorder(true);
    items.passFail->setHelp(helpColumn, helpRow, "- SPECIFY WHETHER THIS RELEASE PASSES OR FAILS");

    items.programType =
        std::make_unique<RadioGroup>(fieldColumn, baseRow + 8, 19, 8, "~PROGRAM TYPE:");
    addNames(*items.programType, programTypeNames, programTypeNames.size());
    items.programType->setHelp(helpColumn, helpRow, "- CHOOSE ONE ONLY");

    buildCheckBoxes(items, {}, {});

    // The memo edits the record's comments in place, starting from five empty lines.
    items.comments =
        std::make_unique<MemoField>(originColumn + 4, originRow + 16, 52, 7, "~C~omments:");
    items.comments->setBorder(true);
    items.comments->setHotKey(keyAltC);
    record.comments.fill(0);
    items.comments->attach(record.comments.data(), commentLineCount, commentLineWidth);
    items.comments->setHelp(helpColumn, helpRow,
                            "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.");

    items.ok = std::make_unique<Button>(originColumn + 60, baseRow + 18, "  ~O~K   ", actionFinish);
    items.ok->setHotKey(keyAltO);
    items.abort =
        std::make_unique<Button>(originColumn + 60, baseRow + 20, " ~A~bort ", actionEscape);
    items.abort->setHotKey(keyAltA);
    items.keyHelp = std::make_unique<HotKeyItem>(keyF1, actionHelp);
}

// The steps draw over one another, so their order counts: clearing after the box would wipe it,
// and the footer is written last because it lies on the box's bottom row.
void drawFrame() {
    display->resetTo25Lines();
    // Row 25 keeps this colour, and the help messages shown there take it.
    screen->clear(lightRedOnBlack, ' ');
    drawTitledBox(originColumn, originRow, bottomColumn, bottomRow, lightCyanOnBlue, yellowOnBlue,
                  lightCyanOnBlue, doubleTopBottomStyle, frameTitle);
    screen->writeCentred(bottomRow, whiteOnBlue, frameFooter);
}

std::vector<FormItem*> itemsInOrder(const ReviewItems& items) {
    return {items.controlKeys.get(), items.userName.get(),      items.zipName.get(),
            items.description.get(), items.numberOfDisks.get(), items.rating.get(),
            items.passFail.get(),    items.programType.get(),   items.systems.get(),
            items.hardware.get(),    items.comments.get(),      items.ok.get(),
            items.abort.get(),       items.keyHelp.get()};
}

void addItems(ReviewItems& items, Form& form) {
    for (FormItem* item : itemsInOrder(items)) form.addItem(item);
}

// The keys that move the focus to an item, which the form takes before the focused item.
std::vector<KeyCode> hotKeysOf(const ReviewItems& items) {
    std::vector<KeyCode> keys;
    for (const FormItem* item : itemsInOrder(items)) {
        if (item->hotKey() != 0) keys.push_back(item->hotKey());
    }
    return keys;
}

// Reads the items once the form has finished. Comments are not copied here, as the memo has been
// working on the record's own lines.
void collectAnswers(ReviewItems& items, ReviewRun& run) {
    ReviewRecord& r = run.record;
    const std::string zip = items.zipName->value();
    r.handle = items.userName->value();
    // A field value of ABC gives the title ABC.ZIP, while the report's file name is derived from
    // the bare ABC.
    r.title = zip + ".ZIP";
    run.reportFileName = reportFileName(zip);
    // Cuts a long description to the record's limit; a shorter or empty one passes through whole.
    r.description = items.description->value().substr(0, maxDescriptionLength);
    r.numberOfDisks = static_cast<int16_t>(items.numberOfDisks->number());
    r.rating = static_cast<int16_t>(items.rating->number());
    r.passed = items.passFail->selectedIndex() == 1;
    run.statusText = statusText(r.passed);
    // The record stores the type's name, whereas ReviewFormState keeps its number so that fillIn
    // can check the entry again.
    r.programType = choiceName(programTypeNames, items.programType->selectedIndex());
    for (int i = 1; i <= systemCount; ++i) r.systems[i] = items.systems->isChecked(i);
    for (int i = 1; i <= hardwareCount; ++i) r.hardware[i] = items.hardware->isChecked(i);
    // Only a failed release opens the dialog. It starts from the reason already in the record,
    // perhaps put there by fillIn, and sets items.reasons while it runs so that state() can see a
    // choice before this assignment takes place.
    if (!r.passed) r.reason = runFailureDialog(r.reason, &items.reasons);
    items.comments->reflow();
}

}  // namespace

// run_ is declared ahead of items_, so the record already exists when buildGroups attaches the
// memo to its comments.
ReviewForm::ReviewForm(const std::optional<std::string>& argument)
    : items_(std::make_unique<ReviewItems>()) {
    makeFormLookSettings();
    buildFields(*items_, argument);
    buildGroups(*items_, run_.record);
}

// Defined here because the header only declares ReviewItems and Form, and a unique_ptr needs the
// complete type to delete its object.
ReviewForm::~ReviewForm() {
    // The form points at the items: it goes first, whatever the members' order says.
    form_.reset();
    // run_ is still alive at this point, so the memo's pointer into the record stays valid until
    // the memo is gone.
    items_.reset();
}

FormOutcome ReviewForm::run() {
    drawFrame();
    form_ = std::make_unique<Form>();
    addItems(*items_, *form_);
    // The focus stays where it is while the box shows, and everything comes back as it was.
    form_->setHelpHook([this](ItemId) { showKeyHelp(form_->currentItem(), hotKeysOf(*items_)); });
    // A reopened review's numbers were never typed here: finishing checks them all.
    form_->setFinishCheck([&items = *items_]() -> FormItem* {
        for (IntegerField* field : {items.numberOfDisks.get(), items.rating.get()}) {
            if (!field->acceptable()) return field;
        }
        return nullptr;
    });
    screen->writeAt(rightColumn - 7, baseRow + 1, lightCyanOnBlue, "Date:  " + run_.record.date);
    // F3 belongs to no item: the window opens over whichever has the focus, which keeps it.
    form_->setKeyHook([this](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
        if (keyObserver_) keyObserver_();
        keyTaken_ = true;
        if (key == releaseKey) {
            showRelease();
            key = keyNone;
        }
        return actionNone;
    });
    if (startHook_) {
        // The first frame goes out as it would without the hook (the run draws it again
        // unchanged, sending nothing); what the hook shows comes after it.
        form_->redrawAll();
        items_->userName->enter(0, 0, 0);
        platform().present();
        startHook_();
    }
    if (form_->run() != actionFinish) return FormOutcome::aborted;
    collectAnswers(*items_, run_);
    screen->clear(whiteOnBlack, ' ');
    return FormOutcome::finished;
}

void ReviewForm::offerUserName(const std::string& handle) {
    if (keyTaken_ || !items_->userName->value().empty() || handle.empty()) return;
    items_->userName->offer(handle);
    // Drawn as the form shows it before its first key: User Name has the focus.
    if (form_) items_->userName->drawBody(DrawState::focused);
}

std::string ReviewForm::userName() const { return items_->userName->value(); }

// Number fields are read as text through value(), not number(), so an empty or out-of-range entry
// survives in a draft exactly as typed.
ReviewFormState ReviewForm::state() const {
    const ReviewItems& items = *items_;
    ReviewFormState state;
    state.userName = items.userName->value();
    state.zipName = items.zipName->value();
    state.description = items.description->value();
    state.date = run_.record.date;
    state.numberOfDisks = items.numberOfDisks->value();
    state.rating = items.rating->value();
    state.passed = items.passFail->selectedIndex() == 1;
    state.programType = items.programType->selectedIndex();
    for (int i = 1; i <= systemCount; ++i) state.systems[i] = items.systems->isChecked(i);
    for (int i = 1; i <= hardwareCount; ++i) state.hardware[i] = items.hardware->isChecked(i);
    // Start with the record's reason, from fillIn or a completed dialog. An open dialog overrides
    // it only if the entry the selection stands on is really checked; merely standing there is not
    // yet a choice.
    state.failureReason = run_.record.reason;
    // A choice made in the dialog still open counts: it is the reviewer's answer so far.
    if (items.reasons != nullptr && items.reasons->isChecked(items.reasons->selectedIndex())) {
        state.failureReason = choiceName(failureReasons, items.reasons->selectedIndex());
    }
    // The memo holds the line being edited apart until the cursor leaves it.
    const bool editing = form_ && form_->currentItem() == items.comments.get();
    for (int i = 1; i <= commentLineCount; ++i) {
        state.comments[i - 1] = editing && i == items.comments->cursorLine()
                                    ? items.comments->currentLine()
                                    : run_.record.commentLine(i);
    }
    return state;
}

void ReviewForm::fillIn(const ReviewFormState& state) {
    if (form_) return;  // the running form points at the items about to be rebuilt
    ReviewItems& items = *items_;
    items.userName->setValue(state.userName);
    items.zipName->setValue(state.zipName);
    items.description->setValue(state.description);
    // A draft without a date leaves the one the caller stamped.
    if (!state.date.empty()) run_.record.date = state.date;
    // setText rather than setNumber, so that text which is no valid number, such as an empty
    // field, comes back unchanged.
    items.numberOfDisks->setText(state.numberOfDisks);
    items.rating->setText(state.rating);
    items.passFail->checkOnly(state.passed ? 1 : 2);
    items.programType->checkOnly(state.programType);
    // A check box group takes its checks as its entries are added: build the two afresh.
    buildCheckBoxes(items, state.systems, state.hardware);
    run_.record.reason = state.failureReason;
    for (int i = 1; i <= commentLineCount; ++i) items.comments->setLine(i, state.comments[i - 1]);
    // Attached afresh, the memo takes its working copy of the cursor's line from the new
    // lines: the old copy, empty, would be stored over line 1 when the cursor moves.
    items.comments->attach(run_.record.comments.data(), commentLineCount, commentLineWidth);
}

namespace {

// What D and N of the RELEASE window put into the form: at once into the fields, drawn
// once the window is gone.
class FormAnswers : public ReleaseAnswers {
public:
    FormAnswers(ReviewItems& items, const Form& form) : items_(items), form_(form) {}

    void takeDescription(const std::string& text) override {
        items_.description->setValue(text);
        description_ = true;
    }
    void takeNumberOfDisks(int disks) override {
        items_.numberOfDisks->setNumber(disks);
        disks_ = true;
    }
    void showTaken() override {
        if (description_) showTakenValue(*items_.description, isCurrent(*items_.description));
        if (disks_) showTakenValue(*items_.numberOfDisks, isCurrent(*items_.numberOfDisks));
    }

private:
    bool isCurrent(const FormItem& item) const { return form_.currentItem() == &item; }

    ReviewItems& items_;
    const Form& form_;
    bool description_ = false;
    bool disks_ = false;
};

}  // namespace

void ReviewForm::showRelease() {
    FormAnswers answers(*items_, *form_);
    showReleaseWindow(releaseArchive_, answers);
}

std::string runFailureDialog(const std::string& chosenBefore, const ReasonGroup** shown) {
    formLook->setLabelColours(blackOnGrey, redOnGrey, whiteOnGrey, redOnGrey);
    formLook->setEntryColours(blackOnGrey, redOnGrey, whiteOnGrey, redOnGrey);
    drawShadowedBox(originColumn + 3, originRow + 4, originColumn + 25, originRow + 11, redOnGrey,
                    doubleLineStyle);
    auto reasons = std::make_unique<ReasonGroup>(originColumn + 5, originRow + 4, 15, 8,
                                                 "~FAILED WAREZ REPORT~");
    addNames(*reasons, failureReasons);
    for (std::size_t i = 1; i <= failureReasons.size(); ++i) {
        if (failureReasons[i - 1] == chosenBefore) reasons->checkOnly(static_cast<int>(i));
    }
    reasons->setHelp(helpColumn, helpRow, "SELECT REASON FOR FAILURE");
    // Enter and Esc both end the dialog, and so does a double-click on a reason; with no
    // move, the last reason is the answer.
    if (shown != nullptr) *shown = reasons.get();
    reasons->runAlone();
    if (shown != nullptr) *shown = nullptr;
    return choiceName(failureReasons, reasons->selectedIndex());
}
