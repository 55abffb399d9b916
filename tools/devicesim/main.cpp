// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-devicesim: plays network devices of one family on the wire; see --help.
#include "tools/devicesim/fleet.h"
#include "tools/devicesim/options.h"
#include "tools/devicesim/responder.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    try {
        const std::optional<Options> options = ParseOptions(argc, argv);
        if (!options) {
            return 0;
        }
        Fleet fleet(*options);
        Responder responder(fleet, *options);
        // Tests wait for this line instead of sleeping.
        std::puts("netfindra-devicesim ready");
        std::fflush(stdout);
        responder.Run();
        return 0;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "netfindra-devicesim: %s (see --help)\n", error.what());
        return 2;
    } catch (const PayloadTooLong& error) {
        std::fprintf(stderr, "netfindra-devicesim: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "netfindra-devicesim: %s\n", error.what());
        return 1;
    }
}
