return false, "whatever it returns"
