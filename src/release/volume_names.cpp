#include "release/volume_names.h"

std::vector<VolumeName> volumeNames(const std::string& firstName, const std::vector<std::string>&) {
    return {VolumeName{firstName, false}};
}

std::vector<int> splitReadingOrder(const std::string&, const std::vector<VolumeName>&) {
    return {};
}
