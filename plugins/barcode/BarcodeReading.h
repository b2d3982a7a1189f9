#pragma once
// Registers the barcode reader by its class name and hands QR Codes' data codewords to our
// parser (the character-set guess and the in-band marker). Called once by the app at start-up.
class ClassTable;

void registerBarcodeReading(ClassTable& table);
