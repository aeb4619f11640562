// The name of a product's removal lock: one removal of a product at a time on the whole machine,
// across sessions.
#pragma once

#include <string>

// "Global\numiDesk-removal-" and the product key, spelt so that a kernel object's name can hold it
// and two product keys share a name only where they name the same uninstall entry: the ASCII
// letters lower-cased (Windows matches the entry's key name whatever its case, and object names
// are matched exactly), a-z and 0-9 kept, and every other byte written as "_" and two upper-case
// hexadecimal digits ("\" as "_5C", "_" itself as "_5F"). The product keys are those of product.cpp,
// so the name stays well within MAX_PATH.
std::string RemovalLockName(const std::string& productKey);

// The lock of one person's per-user installation of the product: RemovalLockName, "-user-", and the
// person's SID ("S-1-5-21-...") spelt by the same rule, so that two people's per-user removals never
// share a lock, and none shares the machine's (whose name holds no "-" behind its prefix).
std::string UserRemovalLockName(const std::string& productKey, const std::string& sid);
