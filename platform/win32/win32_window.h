// Windows, messages and the rest of the user-interface calls.
#pragma once
