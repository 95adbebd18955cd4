#include "release/release.h"

// First commit: the interface only; every release reports that it cannot be read yet.
struct Release::State {
    std::string problem;
    std::vector<ReleaseVolume> volumes;
    std::vector<ReleaseEntry> entries;
    FileId fileId;
};

Release::Release(const std::string& firstPath) : state_(std::make_unique<State>()) {
    state_->problem = firstPath + ": not read yet (the release layer is being built)";
}
Release::~Release() = default;

const std::string& Release::problem() const { return state_->problem; }
const std::vector<ReleaseVolume>& Release::volumes() const { return state_->volumes; }
int Release::volumesFound() const { return 0; }
const std::vector<ReleaseEntry>& Release::entries() const { return state_->entries; }
ReleaseSummary Release::summary() const { return {}; }
const FileId& Release::fileId() const { return state_->fileId; }
std::string Release::description() const { return {}; }
bool Release::step(std::chrono::milliseconds) { return false; }
bool Release::listed() const { return true; }
ListProgress Release::listProgress() const { return {}; }
void Release::startTest() {}
void Release::cancel() {}
bool Release::listCancelled() const { return false; }
bool Release::testing() const { return false; }
bool Release::tested() const { return false; }
bool Release::testCancelled() const { return false; }
TestProgress Release::testProgress() const { return {}; }
