
  Thank you for calling THE EXAMPLE BOARD. Uploads are welcome: each one
  earns you the time to download ten more. Call again soon!
