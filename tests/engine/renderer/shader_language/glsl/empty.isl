variant {}
