// D3DX matrix and vector functions.
#pragma once
