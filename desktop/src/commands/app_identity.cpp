#include "commands/app_identity.hpp"
