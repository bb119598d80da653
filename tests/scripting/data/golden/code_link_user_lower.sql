create database link c_user_link
  connect to scott
  identified by "&&_LINK_PASSWORD_"
  using 'remote.example';
