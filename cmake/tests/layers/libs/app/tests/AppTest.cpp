// Links platform/side only through the object library whose files it takes in.
