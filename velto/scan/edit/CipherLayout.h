// The cipher layout of the invoice on screen and the two check boxes that switch it: "108位密文" for
// the 108-character cipher (rows of 27), "机器编号" for the 112-character cipher with a machine number
// (rows of 28); with neither the cipher has 84 characters in rows of 21. Ticking one box unticks the
// other through that box's own rule first, so a tick always ends in the layout of the box ticked.
#pragma once

#include <string>

namespace velto::scan::edit {

struct CipherLayout {
    bool box108 = false;      // mwRBtn
    bool boxMachine = false;  // chkJQBH
    int rowLength = 21;       // CipherRowLength
    int cipher84 = 1;         // Cipher84
    std::string typeCode = "01";  // CipherTypeCode (MYTX)
    int length = 84;          // CipherLength

    // What the rules did to the machine-number editor (jqbh), in order; the last one holds.
    bool machineEmptied = false;
    bool machineEnabled = false;
    bool machineHighlighted = false;

    bool operator==(const CipherLayout&) const = default;
};

// The click rules of the two boxes; `ticked` is the box's new state. Clear the machine flags first to
// see what one click did.
void Set108Box(CipherLayout& layout, bool ticked);
void SetMachineBox(CipherLayout& layout, bool ticked);

}  // namespace velto::scan::edit
