// The parts of the job-file association that are the same on every system.

#include "platform/job_association.h"

namespace vm {

int RunExtbinder(const std::vector<std::string>& arguments, const AssociationPlace& place,
                 std::string& output) {
    if (arguments.size() < 2) {
        output += "Wrong arguments\n";
        return kBadArguments;
    }
    if (arguments[0] == "Create")
        return CreateJobAssociation(arguments[1], place);
    if (arguments[0] == "Delete")
        return DeleteJobAssociation(place);
    return kBadArguments;
}

}  // namespace vm
