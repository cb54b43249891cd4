// TXB texture bundles.
#pragma once

// The "TXB" member handler: prepares a texture bundle in place.
int kyTxbRelocate(void* bundle);
